#pragma once
// A caption that sizes itself to its text: one label ST, with an equal margin on every
// side. Only SetText measures; the style setters and the margin take effect on the size
// at the next SetText, so a caller that restyles sets the text afterwards.
#include <QColor>
#include <QWidget>

class QLabel;
class TFont;

class STText : public QWidget {
    Q_OBJECT
public:
    explicit STText(QWidget *parent = nullptr);

    QLabel *ST() const; // the label itself; only the tests use it

    void SetText(const QString &text);
    void SetTextFont(const QString &name);
    void SetTextSize(qint32 points);
    void SetTextColor(const QColor &colour);
    void SetTextMargin(qint32 margin);
    void SetTextBold(bool on);
    void SetTextItalic(bool on);
    void SetTextUnderline(bool on);
    void ReSetText(const QString &text); // the text without measuring again; only the tests use it
    void SetTextAlign(qint32 code);      // 0 default (left), 1 left, 2 centred, 3 right
    void SetTextTransparent(bool on);    // kept for the family's interface; the label stays opaque
    // The record's style, then the text. A null record raises NilObjectException before
    // anything changes.
    void SetText(const QString &text, const TFont *font);
    void SetTextFont(const TFont *font);

protected:
    void changeEvent(QEvent *event) override;

private:
    void ST_Open();
    void applyTextColour();
    void Event_Open();
    void applyFont(const TFont *font);
    void SetSTWhidth();
    void Resize();
    // A note box when this class is older than its family; nothing runs it but the tests.
    void CheckVersion();
    friend class FamilyVersionTest;

    static constexpr char kVersion[] = "2.0.5";
    qint32 Margin = 1;
    QLabel *m_st;
    QColor m_textColour; // as set; shown only where it can be read on what lies behind
};
