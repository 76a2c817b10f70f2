#pragma once
// How a document's bytes become text and back. A file that is valid UTF-8 is read as
// UTF-8; any other file is read byte for byte as Latin-1, which never fails and writes the
// same bytes back, so nothing of a file that is not UTF-8 text is lost by opening it.
#include <QByteArray>
#include <QString>

namespace DocumentText {

struct Decoded {
    QString text;
    bool latin1 = false;
};

Decoded decode(const QByteArray &bytes);

// The text in the document's encoding; a Latin-1 document whose text gained characters
// Latin-1 cannot hold is written as UTF-8 instead, so no character is lost. The text area
// knows only "\n": the line breaks and the UTF-8 byte order mark of the bytes the document
// came from (its file as last read or written) are given back, so that an edit does not
// rewrite every line of the file.
QByteArray encode(const QString &text, bool latin1, const QByteArray &original = QByteArray());

} // namespace DocumentText
