#pragma once
// Writes a file whole or not at all. The new content goes to a temporary copy beside the
// file (every write checked, then synced to the disk with the folder that names it) and is
// put in place only when all of it was written, so a failure (a full disk, a file-size
// limit) leaves the old file as it was. Paths are the bytes the file system names files by.
#include <QByteArray>
#include <QList>

namespace WholeFileWriter {

// Replaces the whole file at path. A symbolic link standing there is replaced by the new
// file, never followed (a caller that means the link's target passes the target). A file the
// user may not write is not replaced (EACCES). A file another save is writing is not either
// (EBUSY): the file is held locked for the whole of a save. With inPlaceFallback, a file whose
// folder refuses the copy (a read-only folder holding a writable file), that has several
// names (hard links) or that the copy cannot be given all it has is written over itself
// instead: only into the regular file that was checked, with a whole copy of its old content
// kept on the disk until the new content is (BackupCopy), once the room for the whole new
// content is judged and reserved (a full disk refuses before any byte is changed, and leaves
// the free space and the file's modification time as they were); a write that fails
// part-way puts the old content back before it says so, and where even that fails, the path
// of the copy that holds it whole is in *keptCopy. Copies that killed writes of the file left
// are removed: unfinished ones first, whole ones (of that file, under whatever name) once the
// file is whole again. A save refused for room lists in *roomTakenBy the whole copies of the
// file that stay, beside it and under the home, which take room. Returns 0, or the system
// error number of the failure.
int write(const QByteArray &path, const QByteArray &data, bool inPlaceFallback, QByteArray *keptCopy = nullptr,
          QList<QByteArray> *roomTakenBy = nullptr);

// Removes the unfinished copies that writes of the file at path left when the process was
// killed, beside it and under the home: ".NAME.velantoris-save." and six letters, and not
// locked by a write under way. Nothing else is touched.
void removeLeftovers(const QByteArray &path);

} // namespace WholeFileWriter
