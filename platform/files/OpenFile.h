#pragma once
// The checks on files that the file item, the file writer and its copies share: whether two
// statuses are of one file, whether an open file is still the one a name stands for, how a
// file is opened where only a descriptor of it is needed, and how a new file drops the ACL
// its folder gave it.
#include <QByteArray>

#include <sys/stat.h>

namespace OpenFile {

// Whether the two statuses are of one file (its device and inode).
inline bool same(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file fd is still the entry at path, a symbolic link there not followed
// (not removed or replaced meanwhile).
bool stillNamed(int fd, const QByteArray &path);

// Opens the regular file at path for what needs only a descriptor of it (its attributes, its
// lock), without following a link: read-only, else, for a file its user may not read,
// write-only. -1 with errno set.
int openForDescriptor(const QByteArray &path, int flags = 0);

// Removes from the open new file the ACL it took from its folder's default ACL, which would
// let in the users it names. True also where the file system keeps no ACL.
bool dropInheritedAcl(int fd);

} // namespace OpenFile
