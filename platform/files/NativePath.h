#pragma once
// Paths as the file system names them: bytes, which need not be UTF-8. The small steps the
// file item and the file writer share.
#include <QByteArray>
#include <QList>

namespace NativePath {

// The folder part of a path ("/" for a name at the root) and its name part.
QByteArray folderOf(const QByteArray &path);
QByteArray nameOf(const QByteArray &path);
QByteArray joined(const QByteArray &folder, const QByteArray &name);

// The entries of a folder, as bytes; "." and ".." left out.
QList<QByteArray> entriesOf(const QByteArray &folder);

} // namespace NativePath
