#pragma once
// How a document's bytes become text and back. A file that is valid UTF-8 is read as
// UTF-8; any other file is read byte for byte as Latin-1, which never fails and writes the
// same bytes back, so nothing of a file that is not UTF-8 text is lost by opening it.
#include <QByteArray>
#include <QList>
#include <QString>

namespace DocumentText {

struct Decoded {
    QString text;
    bool latin1 = false;
};

Decoded decode(const QByteArray &bytes);

// The text in the document's encoding; a Latin-1 document whose text gained characters
// Latin-1 cannot hold is written as UTF-8 instead, so no character is lost. The UTF-8 byte
// order mark of the bytes the document came from (its file as last read or written) is
// given back.
QByteArray encode(const QString &text, bool latin1, const QByteArray &original = QByteArray());

// The text area keeps paragraphs, not line breaks: every one of these becomes a paragraph
// break there, and is written back as it was read. Typed is one the user made.
enum class LineBreak : quint8 { Typed, Lf, CrLf, Cr, ParagraphSeparator, FrameStart, FrameEnd };

// The breaks of a text, in order: one for each paragraph break the text area makes of it.
QList<LineBreak> lineBreaksOf(const QString &text);

// The break a typed one takes: the first line break of the bytes ("\r\n", "\r" or "\n"),
// "\n" when they have none.
LineBreak typedLineBreakFor(const QByteArray &bytes);

// The text area's raw text (U+2029 between paragraphs) with each paragraph break given back
// as breaks holds it; a Typed one, or one beyond the list, becomes typed.
QString withLineBreaks(const QString &rawText, const QList<LineBreak> &breaks, LineBreak typed);

} // namespace DocumentText
