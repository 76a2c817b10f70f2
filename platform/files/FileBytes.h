#pragma once
// Bytes written to and read from an open file, every one checked (a short write is a
// failure too), and the syncs that put a save on the disk: the file's, and its folder's,
// which holds the file's name.
#include <QByteArray>

#include <sys/types.h>

namespace FileBytes {

// Writes size bytes at offset; false with errno set.
bool writeAt(int fd, const char *p, off_t size, off_t offset);
inline bool writeWhole(int fd, const QByteArray &data)
{
    return writeAt(fd, data.constData(), off_t(data.size()), 0);
}

// The whole content of the open file, whose size is size; false with errno set when it
// cannot be read or holds another size.
bool readWhole(int fd, off_t size, QByteArray *data);

// Whether the two open files both hold size bytes, the same.
bool sameContent(int a, int b, off_t size);

// Copies the whole content of the open file from, whose size is size, over the start of the
// open file to, file to file (the kernel's copy where it can; on btrfs the two then share
// their blocks): no copy of it is held in memory. False with errno set when it cannot be
// read or written, or when from holds another size (EAGAIN).
bool copyWhole(int from, int to, off_t size);

// Syncs the folder at path, so that the names a save made or changed there stay after a
// power cut. A folder the user may not open is synced with the whole file system of fd,
// an open file of it. False with errno set.
bool syncFolder(const QByteArray &folder, int fd);

} // namespace FileBytes
