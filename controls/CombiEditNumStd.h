#pragma once
// The labelled numeric spin box: a caption (STTextC), a numeric field (EditNumC) and a pair
// of up/down arrows (ArrowUDC) in one control. The owner sets DispoLeg and DispoArrow and
// the caption, then calls Resize, which arranges and shows the parts and sizes the box;
// then the value, the bounds and the step, all of one kind (Double for real mode, Int32 for
// integer mode). The box reports the user's changes, typed or stepped, through
// CValueChanged and only there; nothing the owner calls raises it.
#include <QColor>
#include <QPointer>
#include <QWidget>

class CEditNum;
class STText;
class TFont;
class UpDownArrows;

class CombiEditNumStd : public QWidget {
    Q_OBJECT
public:
    explicit CombiEditNumStd(QWidget *parent = nullptr);

    // Where the caption goes: 0 above the row of field and arrows, 1 one row caption,
    // field, arrows, 2 one row arrows, field, caption, 3 below the row; other values
    // arrange nothing. Read by Resize.
    qint32 DispoLeg = 0;
    // With DispoLeg 0 or 3: 0 arrows right of the field, 1 left of it; other values leave
    // the horizontal positions alone. Read by Resize.
    qint32 DispoArrow = 0;

    CEditNum *EditNumC() const;
    STText *STTextC() const;
    UpDownArrows *ArrowUDC() const;

    void SetValue(qint32 value);
    void SetValue(double value);
    // The value in the current pattern, then the field's pattern for its later writes.
    void SetValue(double value, const QString &pattern);
    void SetMaxValue(qint32 value);
    void SetMaxValue(double value);
    void SetMinValue(qint32 value);
    void SetMinValue(double value);
    void SetStep(double step);
    void SetStep(qint32 step);
    // The caption's text; the caption sizes itself, the parts stay where they are until
    // the next Resize.
    void SetText(const QString &text);
    double GetValue() const; // only the tests read it: owners learn values from CValueChanged
    // Sizes the field (text box `fieldWidth` wide), arranges the parts by DispoLeg and
    // DispoArrow inside `margin`, sizes the box around them and shows the parts; the
    // three-argument form also draws a rounded outline in `outline`.
    void Resize(qint32 margin, qint32 fieldWidth, const QColor &outline);
    void Resize(qint32 margin, qint32 fieldWidth);

    // Styles: one argument styles the field, a pair the field and then the caption. The
    // application styles none of its boxes: only the tests call these.
    void SetTextColor(const QColor &colour);
    void SetTextFont(const QString &name);
    void SetTextSize(qint32 points);
    void SetTextBold(bool on);
    void SetTextItalic(bool on);
    void SetTextUnderline(bool on);
    void SetTextBold(bool field, bool caption);
    void SetTextColor(const QColor &field, const QColor &caption);
    void SetTextFont(const QString &field, const QString &caption);
    void SetTextItalic(bool field, bool caption);
    void SetTextSize(qint32 field, qint32 caption);
    void SetTextUnderline(bool field, bool caption);
    void SetTextTransparent(bool on); // caption only
    void SetTextFont(const TFont *font);
    void SetTextFont(const TFont *field, const TFont *caption);

signals:
    void CValueChanged(double value);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void EditNumC_ValueChanged(double value);
    void ArrowUDC_Up();
    void ArrowUDC_Down();
    void Event_Activate();
    void Event_Open();
    void Event_Paint(QPainter &g);
    void Dispose();
    void AjusteHeight();
    void Setlangage();
    // A note box when this class is older than its family; nothing runs it but the tests.
    void CheckVersion();
    friend class FamilyVersionTest;

    static constexpr char kVersion[] = "2.0.5";

    bool Outline = false;
    qint32 Margin = 0;
    QColor OutlineColor = QColor(0x7F, 0x7F, 0x7F);

    QPointer<CEditNum> m_editNum;
    QPointer<STText> m_caption;
    QPointer<UpDownArrows> m_arrows;
};
