#pragma once
// Writes a file whole or not at all. The new content goes to a temporary copy beside the
// file (every write checked, then synced to the disk) and is put in place only when all of
// it was written, so a failure (a full disk, a file-size limit) leaves the old file as it
// was. Paths are the bytes the file system names files by.
#include <QByteArray>

namespace WholeFileWriter {

// Replaces the whole file at path (a symbolic link's target, not the link). A file the user
// may not write is not replaced (EACCES). With inPlaceFallback, a file whose folder refuses
// the copy (a read-only folder holding a writable file) is written in place instead, once
// the room for the whole new content is reserved: a full disk refuses before any byte is
// changed. Only a crash in the middle of that road can tear the file. Copies that killed
// writes of the file left are removed first. Returns 0, or the system error number of the
// failure.
int write(const QByteArray &path, const QByteArray &data, bool inPlaceFallback);

// Removes the temporary copies that writes of the file at path left when the process was
// killed before putting them in place: ".NAME.velantoris-save." and six letters, and not
// locked by a write under way. Nothing else is touched.
void removeLeftovers(const QByteArray &path);

} // namespace WholeFileWriter
