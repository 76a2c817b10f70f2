/*
 * Wraps a QPainter begun on the printer and scaled so that one drawing unit is one point. Every
 * measurement and drawing goes through layout(), which keeps the last QTextLayout and reuses it
 * while the text, wrap width and font are unchanged. The public style fields are turned into a
 * font on each call, so changing one of them between calls simply misses that cache. Drawing and
 * page calls do nothing once the painter is inactive, and the destructor ends the job through
 * Finish.
 */
#include "platform/print/PrinterGraphics.h"

#include <QPrinter>
#include <QTextLine>
#include <QTextOption>
#include <cmath>

PrinterGraphics::PrinterGraphics(QPrinter &printer)
    : m_printer(printer)
{
    // When begin fails the painter stays inactive, the scale stays 1.0 and TextFont stays empty;
    // DrawString and NextPage then do nothing.
    if (!m_painter.begin(&printer))
        return;
    // Drawing in points: one unit is 1/72 inch on any printer.
    m_scale = printer.resolution() / 72.0;
    m_painter.scale(m_scale, m_scale);
    TextFont = QFont().family();
}

PrinterGraphics::~PrinterGraphics()
{
    Finish();
}

bool PrinterGraphics::isActive() const
{
    return m_painter.isActive();
}

qint32 PrinterGraphics::Width() const
{
    return static_cast<qint32>(m_printer.pageRect(QPrinter::Point).width());
}

qint32 PrinterGraphics::Height() const
{
    return static_cast<qint32>(m_printer.pageRect(QPrinter::Point).height());
}

QFont PrinterGraphics::currentFont() const
{
    QFont font(TextFont);
    // Fonts are sized against the device's resolution and then drawn through the scale to
    // points: a size of TextSize / scale points comes out at TextSize points on paper.
    font.setPointSizeF(std::max(0.1, TextSize / m_scale));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QTextLayout &PrinterGraphics::layout(const QString &text, double wrapWidth)
{
    const QFont font = currentFont();
    // QFont equality covers the family, size, bold, italic and underline, so any style change
    // forces a new layout.
    if (m_layout && m_layoutText == text && m_layoutWidth == wrapWidth && m_layoutFont == font)
        return *m_layout;
    // Laid out against the printer as paint device, so the metrics match the device-resolution
    // font size set in currentFont.
    m_layout = std::make_unique<QTextLayout>(text, font, &m_printer);
    QTextOption option;
    // A wrapWidth of 0 or less means no wrapping; a positive width wraps at words and, failing
    // that, anywhere.
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    double top = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        if (wrapWidth > 0)
            line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    m_layout->endLayout();
    m_layoutText = text;
    m_layoutWidth = wrapWidth;
    m_layoutFont = font;
    return *m_layout;
}

double PrinterGraphics::StringWidth(const QString &text)
{
    return layout(text, 0).boundingRect().width();
}

double PrinterGraphics::StringHeight(const QString &text, double wrapWidth)
{
    return layout(text, wrapWidth).boundingRect().height();
}

QStringList PrinterGraphics::WrappedLines(const QString &text, double wrapWidth)
{
    const QTextLayout &l = layout(text, wrapWidth);
    QStringList pieces;
    for (int i = 0; i < l.lineCount(); ++i)
        pieces.append(text.mid(l.lineAt(i).textStart(), l.lineAt(i).textLength()));
    return pieces;
}

void PrinterGraphics::DrawString(const QString &text, double x, double y, double wrapWidth)
{
    if (!isActive())
        return;
    const QTextLayout &l = layout(text, wrapWidth);
    // lineAt(0) is needed below, so a layout without lines draws nothing.
    if (l.lineCount() == 0)
        return;
    m_painter.setPen(ForeColor);
    // Lines are positioned from top 0, so moving up by the first line's ascent puts its baseline
    // at y.
    l.draw(&m_painter, QPointF(x, y - l.lineAt(0).ascent()));
}

bool PrinterGraphics::NextPage()
{
    return isActive() && m_printer.newPage();
}

bool PrinterGraphics::Finish()
{
    // An inactive painter counts as finished, so calling Finish again after it succeeded, as the
    // destructor does, returns true without ending anything twice.
    return !isActive() || m_painter.end();
}
