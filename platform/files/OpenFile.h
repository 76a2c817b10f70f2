#pragma once
// The checks on files that the file item, the file writer and its copies share: whether two
// statuses are of one file, whether an open file is still the one a name stands for, what
// tells a file apart over time, how a file is opened where only a descriptor of it is
// needed, and how a new file drops the ACL its folder gave it.
#include <QByteArray>

#include <sys/stat.h>

namespace OpenFile {

// Whether the two statuses are of one file (its device and inode). Only while one of them is
// held open: a freed inode number is given to the next new file at once.
inline bool same(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file fd is still the entry at path, a symbolic link there not followed
// (not removed or replaced meanwhile).
bool stillNamed(int fd, const QByteArray &path);

// What tells the open file fd (st: its status) apart from every other file of its system, now
// and after it is gone, as text: its device and inode in hexadecimal, then, since a freed
// inode number is given again, its birth time ("b" and nanoseconds) where the file system
// keeps one, else its generation number ("g"), given anew with the inode, else its size and
// a hash of its first bytes ("s"), which then change with its content.
QByteArray identityOf(int fd, const struct stat &st);

// Opens the regular file at path for what needs only a descriptor of it (its attributes, its
// lock), without following a link: read-only, else, for a file its user may not read,
// write-only. -1 with errno set.
int openForDescriptor(const QByteArray &path, int flags = 0);

// Removes from the open new file the ACL it took from its folder's default ACL, which would
// let in the users it names. True also where the file system keeps no ACL.
bool dropInheritedAcl(int fd);

} // namespace OpenFile
