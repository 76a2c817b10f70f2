/*
 * Turns a document's bytes into text and back, and keeps the line breaks that the text area turns
 * into paragraphs. decode tries strict UTF-8 and falls back to Latin-1, and encode goes the other
 * way. lineBreaksOf lists each break of a text in order, so break n stands for the nth U+2029
 * separator of the text area's raw text. withLineBreaks puts those breaks back in place of the
 * separators, and typedLineBreakFor picks the kind that a break the user made takes.
 */
#include "app/DocumentText.h"

#include <QStringDecoder>

namespace DocumentText {

namespace {
const QByteArray Utf8Bom("\xEF\xBB\xBF");

// The characters of a text that the text area takes for the end of a paragraph.
constexpr char16_t FrameStartChar = 0xFDD0;
constexpr char16_t FrameEndChar = 0xFDD1;

QStringView textOf(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf: return u"\r\n";
    case LineBreak::Cr: return u"\r";
    case LineBreak::ParagraphSeparator: return u"\u2029";
    case LineBreak::FrameStart: return u"\uFDD0";
    case LineBreak::FrameEnd: return u"\uFDD1";
    case LineBreak::Typed:
    case LineBreak::Lf: break;
    }
    return u"\n";
}
} // namespace

Decoded decode(const QByteArray &bytes)
{
    // Stateless keeps nothing between calls, so the whole file is decoded in one pass and any
    // invalid byte sequence sets hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return {std::move(text), false};
    return {QString::fromLatin1(bytes), true};
}

QByteArray encode(const QString &text, bool latin1, const QByteArray &original)
{
    if (latin1) {
        bool representable = true;
        // One character above 0xFF sends the whole text to UTF-8: 'é' (0xE9) stays one byte, while
        // '€' (U+20AC) makes the whole file UTF-8.
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                representable = false;
                break;
            }
        }
        if (representable)
            return text.toLatin1();
    }
    // A byte order mark of a UTF-8 file was dropped on reading; a Latin-1 file had none.
    if (!latin1 && original.startsWith(Utf8Bom))
        return Utf8Bom + text.toUtf8();
    return text.toUtf8();
}

QList<LineBreak> lineBreaksOf(const QString &text)
{
    QList<LineBreak> breaks;
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    for (const char16_t *c = begin; c < end; ++c) {
        // Only line feed through carriage return (0x0A to 0x0D), the characters below them, and
        // U+2029 and up reach the switch; vertical tab and form feed fall to default and add no
        // break.
        if (*c > u'\r' && *c < QChar::ParagraphSeparator)
            continue; // nearly every character: the test that keeps a long text quick
        switch (*c) {
        case u'\n': breaks << LineBreak::Lf; break;
        case u'\r':
            // A CR followed by LF is one break, and the LF is skipped so it is not counted again:
            // "a\r\nb" gives [CrLf], and "a\rb" gives [Cr].
            if (c + 1 < end && c[1] == u'\n') {
                breaks << LineBreak::CrLf;
                ++c;
            } else {
                breaks << LineBreak::Cr;
            }
            break;
        case QChar::ParagraphSeparator: breaks << LineBreak::ParagraphSeparator; break;
        case FrameStartChar: breaks << LineBreak::FrameStart; break;
        case FrameEndChar: breaks << LineBreak::FrameEnd; break;
        default: break;
        }
    }
    return breaks;
}

LineBreak typedLineBreakFor(const QByteArray &bytes)
{
    // Only the first break in the bytes decides: "x\r\ny\n" gives CrLf.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n')
            return LineBreak::Lf;
        if (bytes.at(i) == '\r')
            return i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? LineBreak::CrLf : LineBreak::Cr;
    }
    return LineBreak::Lf;
}

QString withLineBreaks(const QString &rawText, const QList<LineBreak> &breaks, LineBreak typed)
{
    QString text;
    // The extra eighth leaves room for breaks that grow, such as a CRLF taking the place of one
    // separator.
    text.reserve(rawText.size() + rawText.size() / 8);
    qsizetype from = 0;
    qsizetype n = 0;
    for (qsizetype at = rawText.indexOf(QChar::ParagraphSeparator); at >= 0;
         at = rawText.indexOf(QChar::ParagraphSeparator, from), ++n) {
        text.append(QStringView(rawText).sliced(from, at - from));
        // Separator n takes break n: with three separators and a list of two, the third is written
        // as the typed kind.
        const LineBreak lineBreak = n < breaks.size() ? breaks.at(n) : LineBreak::Typed;
        text.append(textOf(lineBreak == LineBreak::Typed ? typed : lineBreak));
        from = at + 1;
    }
    // This is the text after the last separator, or the whole text when there is none.
    text.append(QStringView(rawText).sliced(from));
    return text;
}

} // namespace DocumentText
