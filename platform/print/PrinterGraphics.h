#pragma once
// The graphics of a print job, measured in points (72 per inch) whatever the printer's
// resolution: the origin is the top left corner of the printable area, Width() and Height()
// are its size. Text is drawn at a baseline, optionally wrapped to a width: at word
// boundaries, and inside a word that is wider than the width, so nothing is cut off at the
// right. Wrapped lines follow one another at the font's line spacing.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <memory>

class QPrinter;

class PrinterGraphics {
public:
    // Starts the job on the printer; isActive() is false when the printer refused (no
    // print server, an output file that cannot be written ...).
    explicit PrinterGraphics(QPrinter &printer);
    ~PrinterGraphics();
    PrinterGraphics(const PrinterGraphics &) = delete;
    PrinterGraphics &operator=(const PrinterGraphics &) = delete;

    bool isActive() const;

    // The printable area, in points.
    qint32 Width() const;
    qint32 Height() const;

    // The text style of what is drawn next.
    QString TextFont;
    double TextSize = 12.0; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor ForeColor = Qt::black;

    // Width of the text on one line, in points.
    double StringWidth(const QString &text);
    // Height of the text wrapped to wrapWidth: its number of lines times the line spacing.
    double StringHeight(const QString &text, double wrapWidth);
    // The pieces of the text that make its lines when wrapped to wrapWidth.
    QStringList WrappedLines(const QString &text, double wrapWidth);
    // Draws the text with its first baseline at (x, y); wrapWidth 0 draws it on one line.
    void DrawString(const QString &text, double x, double y, double wrapWidth = 0);

    // Ends the page and starts the next one.
    bool NextPage();
    // Ends the job; the destructor does it too.
    bool Finish();

private:
    QFont currentFont() const;
    const QTextLayout &layout(const QString &text, double wrapWidth);

    QPrinter &m_printer;
    QPainter m_painter;
    double m_scale = 1.0; // device pixels per point
    // The last text laid out: measuring a line and then drawing it lays it out once.
    std::unique_ptr<QTextLayout> m_layout;
    QString m_layoutText;
    double m_layoutWidth = -1;
    QFont m_layoutFont;
};
