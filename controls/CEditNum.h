#pragma once
// A one-line numeric entry field, in integer or real mode (chosen by the SetValue overload
// last called). Every change of the text, the user's or the program's, is validated again
// from its first character: a character that cannot continue a number is cut out with a
// beep; a number beyond a bound in force shows a message in the interface language, turns
// red and is not taken. An accepted text becomes the value and, when the value differs
// from the one the owner last learned, is reported through ValueChanged.
#include <QColor>
#include <QString>
#include <QWidget>

class QLineEdit;
class TFont;

class CEditNum : public QWidget {
    Q_OBJECT
    // The bound messages of the interface language, set by SetLangage from its text table.
    Q_PROPERTY(QString StrMin MEMBER StrMin)
    Q_PROPERTY(QString StrMax MEMBER StrMax)
public:
    explicit CEditNum(QWidget *parent = nullptr);

    QLineEdit *EF() const;

    // Shows and stores the value without validating it or reporting it: Double selects real
    // mode (shown through AFormat), Int32 integer mode.
    void SetValue(double value);
    void SetValue(qint32 value);
    // Bounds of integer mode (Int32) and of real mode (Double); the two forms of one bound
    // share one "in force" flag. They apply from the next change of the text or arrow step.
    void SetMaxValue(qint32 value);
    void SetMaxValue(double value);
    void SetMinValue(qint32 value);
    void SetMinValue(double value);
    // Loads the bound messages of the interface language (DivivBasic::Langage).
    void SetLangage();
    // The arrow step of real mode (Double) and of integer mode (Int32), as absolute values.
    void SetStep(double step);
    void SetStep(qint32 step);
    // One step up or down from the number in the text, held at the bounds in force.
    void Increase();
    void Decrease();
    // Field width as given, height 1.5 text lines, margin at least 5 around it.
    void Resize(qint32 margin, qint32 width);
    double GetValue() const;

    void SetTextColor(const QColor &colour);
    void SetBackColor(const QColor &colour); // recorded only
    void SetTextBold(bool on);
    void SetTextItalic(bool on);
    void SetTextUnderline(bool on);
    void SetTextSize(qint32 points);
    void SetTextFont(const QString &name);
    void SetTextAlign(qint32 code);
    // The record's style field by field; a null record raises NilObjectException.
    void SetTextFont(const TFont *font);

    qint32 Margin = 0;  // between the control's edge and the text box, every side
    double DPas = 0;    // arrow step in real mode
    QString AFormat;    // display pattern of real values
    qint32 IPas = 0;    // arrow step in integer mode

signals:
    void ValueChanged(double value);

protected:
    bool event(QEvent *event) override;

private:
    void EF_TextChange();
    void EF_Open();
    void Event_Open();
    void Event_Activate();
    bool RealExpect(QChar c);
    bool EntryRealIsOk(const QString &text);
    bool EntryIntIsOk(const QString &text);
    bool IntExpect(QChar c);
    void CheckVersion();
    friend class FamilyVersionTest;

    // Cuts the refused character at index i (both halves of a surrogate pair) and leaves
    // the caret where it stood.
    void removeCharacter(const QString &text, qsizetype i);
    void showBoundMessage(const QString &tmpl, const QString &value, const QString &bound);
    void setStandardTextColour();
    void setRefusedTextColour();
    void step(int direction);

    static constexpr char kVersion[] = "2.0.5";

    double Value = 0;
    qint32 State = 0;
    bool TextCanChange = false;
    qint32 Type = 0; // 0 integer mode, 2 real mode
    qint32 IMaxValue = 0;
    double DMinValue = 0;
    bool HasMaxValue = false;
    bool HasMinValue = false;
    QString StrMin;
    QString StrMax;
    bool WarningFired = false;
    // The value the owner last learned: the last one reported, or the one it set; NaN
    // until either happens, so the first accepted value is always reported.
    double LastValue;
    QColor BackColor = QColor(0, 0, 0);
    double DMaxValue = 0;
    qint32 IMinValue = 0;
    bool m_showsRefusal = false; // the text is red from a bound message

    QLineEdit *m_ef;
};
