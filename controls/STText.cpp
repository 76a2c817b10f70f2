/*
 * Shows one line of caption text in a label set inside a margin. Every SetText measures the text
 * and sizes the label, then sizes the widget to the label plus the margin on each side. The text
 * colour is stored and reapplied whenever the palette changes, so it stays readable against the
 * window colour behind it. The constructor sets the defaults: no margin, left alignment, black
 * System text at 12 points.
 */
#include "controls/STText.h"

#include "controls/FamilyVersion.h"
#include "controls/TFont.h"
#include "controls/TextStyle.h"
#include "platform/system/Exceptions.h"
#include "platform/system/NumberFormat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

STText::STText(QWidget *parent) : QWidget(parent), m_st(new QLabel(this))
{
    // This starting size lasts only until the first SetText, which measures the text.
    setGeometry(32, 32, 147, 20);
    setFocusPolicy(Qt::NoFocus);
    m_st->setGeometry(0, 0, 135, 20);
    m_st->setTextFormat(Qt::PlainText);
    m_st->setWordWrap(false);
    m_st->setAutoFillBackground(true); // opaque, as the layout makes it
    // The margin is reset before the defaults are applied.
    ST_Open();
    Event_Open();
}

QLabel *STText::ST() const
{
    return m_st;
}

void STText::ST_Open()
{
    Margin = 0;
}

void STText::Event_Open()
{
    SetTextMargin(0);
    SetTextAlign(0);
    SetTextColor(QColor(0, 0, 0));
    SetTextFont(QStringLiteral("System"));
    SetTextSize(12);
    SetTextBold(false);
    SetTextItalic(false);
    SetTextUnderline(false);
    // SetTextTransparent has no effect; the label stays opaque.
    SetTextTransparent(true);
}

void STText::SetText(const QString &text)
{
    m_st->setText(text);
    Resize();
}

void STText::SetText(const QString &text, const TFont *font)
{
    // The font is applied before the text so that Resize measures in the new font.
    applyFont(font);
    m_st->setText(text);
    Resize();
}

void STText::SetTextFont(const TFont *font)
{
    applyFont(font);
}

void STText::applyFont(const TFont *font)
{
    const TFont &f = *notNil(font, "TFont");
    SetTextFont(f.Name);
    SetTextSize(f.Size);
    SetTextColor(f.Colour);
    SetTextBold(f.Bold);
    SetTextItalic(f.Italic);
    SetTextUnderline(f.UnderLine);
}

void STText::ReSetText(const QString &text)
{
    // The label keeps the size from its last measuring, because this does not call Resize.
    m_st->setText(text);
}

void STText::SetTextFont(const QString &name)
{
    TextStyle::SetFontName(m_st, name);
}

void STText::SetTextSize(qint32 points)
{
    TextStyle::SetFontSize(m_st, points);
}

void STText::SetTextColor(const QColor &colour)
{
    // The colour is stored so that changeEvent can apply it again against a new background.
    m_textColour = colour;
    applyTextColour();
}

void STText::applyTextColour()
{
    // The label's background is its surroundings' (a theme's dark dialog, a window's own
    // colour): the colour set is kept where it can be read on it, else black or white.
    if (!m_textColour.isValid())
        return;
    const QColor behind = palette().color(QPalette::Window);
    QPalette p = m_st->palette();
    p.setColor(QPalette::WindowText, TextStyle::Readable(m_textColour, behind));
    m_st->setPalette(p);
}

void STText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The background colour comes from this widget's palette, so each palette change reapplies the
    // text colour.
    if (event->type() == QEvent::PaletteChange)
        applyTextColour();
}

void STText::SetTextMargin(qint32 margin)
{
    Margin = margin;
}

void STText::SetTextBold(bool on)
{
    TextStyle::SetBold(m_st, on);
}

void STText::SetTextItalic(bool on)
{
    TextStyle::SetItalic(m_st, on);
}

void STText::SetTextUnderline(bool on)
{
    TextStyle::SetUnderline(m_st, on);
}

void STText::SetTextAlign(qint32 code)
{
    m_st->setAlignment(TextStyle::Alignment(code));
}

void STText::SetTextTransparent(bool)
{
}

void STText::Resize()
{
    if (m_st->text().isEmpty())
        m_st->resize(0, m_st->height()); // keeps the last measured height
    else
        SetSTWhidth();
    // The label sits Margin in from each edge of the widget.
    resize(m_st->width() + 2 * Margin, m_st->height() + 2 * Margin);
    m_st->move(Margin, Margin);
}

void STText::SetSTWhidth()
{
    // Measured as one line in exactly the label's font and style; bold glyphs get an
    // allowance of 0.3 line heights, which plain measuring underestimates.
    const QFontMetrics metrics(m_st->font());
    const int lineHeight = metrics.height();
    const int measured = metrics.horizontalAdvance(m_st->text());
    // For bold text with a measured width of 100 and a line height of 20, the width is 100 + 6 =
    // 106.
    const int width = m_st->font().bold() ? NumberFormat::ToInt32(measured + 0.3 * lineHeight) : measured;
    m_st->resize(width, lineHeight);
    resize(width + 2 * Margin, lineHeight + 2 * Margin);
}

void STText::CheckVersion()
{
    FamilyVersion::CheckVersion(QStringLiteral("STText"), QString::fromLatin1(kVersion));
}
