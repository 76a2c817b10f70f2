#include "platform/files/WholeFileWriter.h"

#include "platform/files/BackupCopy.h"
#include "platform/files/FileBytes.h"
#include "platform/files/MarkedCopy.h"
#include "platform/files/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using FileBytes::writeAt;
using FileBytes::writeWhole;
using NativePath::folderOf;

namespace {
// The temporary copy of a write: hidden, beside the file, ".NAME.velantoris-save.XXXXXX".
const QByteArray TemporaryMark(".velantoris-save.");

// Writes size zero bytes at offset.
bool writeZeros(int fd, off_t offset, off_t size)
{
    const QByteArray zeros(64 * 1024, '\0');
    for (off_t done = 0; done < size; done += zeros.size()) {
        if (!writeAt(fd, zeros.constData(), std::min<off_t>(size - done, zeros.size()), offset + done))
            return false;
    }
    return true;
}

// Gives the holes of the open file before end blocks of their own, by writing the zeros
// they read as: a write over them then takes no new room.
bool fillHoles(int fd, off_t end)
{
    for (off_t hole = ::lseek(fd, 0, SEEK_HOLE); hole >= 0 && hole < end;) {
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        if (data < 0 || data > end)
            data = end;
        if (!writeZeros(fd, hole, data - hole))
            return false;
        hole = ::lseek(fd, data, SEEK_HOLE);
    }
    return true;
}

// Whether the open file's file system writes every block anew rather than over the old one
// (btrfs): a write over the whole file then takes room for all of it, and fallocate
// reserves nothing over the blocks the file already has.
bool writesAnew(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == BTRFS_SUPER_MAGIC;
}

// Room on the disk for data as the open file's new content, taken before any byte of its
// old content changes, so that the write over it needs no more. Where the file system
// reserves (fallocate), the file's size and content stay as they are. Where it cannot
// (ext2), or where a write over the file takes new room (btrfs), the free space this user
// may take is judged first (root's reserve is not theirs). Then, where it cannot reserve,
// the file system itself is asked: the holes before the new end are filled with the zeros
// they read as, and the part of the new content past the old end is written there, taking
// exactly what the write will need, this user's quota and reserve counted. A refusal cuts
// the file back to its old size, its old bytes as they were. False with errno set when
// there is not room.
bool takeRoom(int fd, const QByteArray &data)
{
    const off_t size = off_t(data.size());
    if (size == 0)
        return true;
    const bool reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    const bool anew = writesAnew(fd);
    if (reserved && !anew)
        return true;
    struct stat st;
    struct statvfs fs;
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0)
        return false;
    const quint64 block = fs.f_frsize > 0 ? fs.f_frsize : (fs.f_bsize > 0 ? fs.f_bsize : 512);
    // The blocks of data the file holds, from its size: its allocated blocks (st_blocks)
    // count those that map them as well, which the new content does not get to use.
    const quint64 wanted = (quint64(size) + block - 1) / block;
    const quint64 held = anew ? 0 : (quint64(st.st_size) + block - 1) / block;
    if (wanted > held) {
        const quint64 more = wanted - held;
        // One block of four-byte block numbers maps block / 4 blocks; three levels at most.
        const quint64 mapping = more / std::max<quint64>(block / 4, 1) + 3;
        if (more + mapping > quint64(fs.f_bavail)) {
            errno = ENOSPC;
            return false;
        }
    }
    if (reserved)
        return true;
    const off_t oldSize = st.st_size;
    if (fillHoles(fd, std::min(oldSize, size))
        && (size <= oldSize || writeAt(fd, data.constData() + oldSize, size - oldSize, oldSize)))
        return true;
    const int error = errno;
    [[maybe_unused]] const int cut = ::ftruncate(fd, oldSize);
    errno = error;
    return false;
}

// Gives the open copy every extended attribute of the open file from (its ACL among them,
// as system.posix_acl_access), read through its descriptor. False when one cannot be read
// or given; a file system without extended attributes has none to give.
bool copyExtendedAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    QByteArray names(size, Qt::Uninitialized);
    size = ::flistxattr(from, names.data(), size_t(names.size()));
    if (size < 0)
        return false;
    names.truncate(size);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        ssize_t length = ::fgetxattr(from, name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(length, 0), Qt::Uninitialized);
        if (length >= 0)
            length = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (length < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(length), 0) != 0)
            return false;
    }
    return true;
}

// Opens the regular file at path that lstat found as checked, without following a link:
// -1 with errno set when it cannot be opened, or when what stands at path now is not that
// file (EAGAIN).
int openChecked(const QByteArray &path, const struct stat &checked, int flags)
{
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != checked.st_dev || st.st_ino != checked.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

// Makes the open copy the twin of the file at target, checked by lstat as old, in all but its
// content: owner and group, extended attributes and permissions, read from the file itself,
// opened without following a link. Nothing more: an ACL the copy took from its folder's
// default ACL goes. 0, or the error number: EAGAIN when the file at target is no longer
// the one checked, EPERM when one of them could not be given (only root may give a file
// to another user, and a user only to a group of their own).
int giveAttributesOf(const QByteArray &target, const struct stat &old, int fd)
{
    int from = openChecked(target, old, O_RDONLY);
    if (from < 0 && errno == EACCES)
        from = openChecked(target, old, O_WRONLY);
    if (from < 0)
        return errno == EACCES ? EPERM : errno;
    struct stat copy;
    bool twin = ::fstat(fd, &copy) == 0;
    if (twin && (copy.st_uid != old.st_uid || copy.st_gid != old.st_gid))
        twin = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    twin = (::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP) && twin;
    twin = copyExtendedAttributes(from, fd) && twin;
    ::close(from);
    // Last: a change of owner clears the set-user and set-group bits, and an ACL given sets
    // the group bits from its mask.
    return ::fchmod(fd, old.st_mode & 07777) == 0 && twin ? 0 : EPERM;
}

// Puts the old content back into the open file after a write over it failed part-way.
bool putBack(int fd, const QByteArray &old)
{
    return writeWhole(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
}

// The regular file at target, checked by lstat as checked, written over itself: 0, or the
// error number. Only that file is written, opened without following a link; any other (a
// link put in its place) fails (ELOOP, EAGAIN) with nothing written. Its old content is read
// first and copied whole to the disk (BackupCopy) before any byte of it changes; a write
// that fails puts it back, synced, before the failure is said, and the copy goes once the
// file holds a whole version again, the new or the old.
int writeInPlace(const QByteArray &target, const struct stat &checked, const QByteArray &data)
{
    // A file-size limit refuses before anything is changed: the room reserved below does not
    // count against it, so the write itself would stop there, part-way.
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(data.size()) > limit.rlim_cur)
        return EFBIG;
    const int fd = openChecked(target, checked, O_RDWR);
    if (fd < 0)
        return errno;
    struct stat st;
    QByteArray old;
    if (::fstat(fd, &st) != 0 || !FileBytes::readWhole(fd, st.st_size, &old)) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    BackupCopy backup(target, fd, st, old);
    int error = 0;
    bool whole = true;
    // The room for the whole content first: without it not one byte is changed (a refusal
    // cuts the file back to its old size).
    if (!takeRoom(fd, data)) {
        error = errno;
        struct stat now;
        whole = ::fstat(fd, &now) == 0 && now.st_size == st.st_size;
    } else if (!writeWhole(fd, data) || ::ftruncate(fd, off_t(data.size())) != 0 || ::fsync(fd) != 0) {
        error = errno ? errno : EIO;
        whole = false;
    }
    // Without the old content back, the copy holds the only whole version: it stays.
    if (!whole && !putBack(fd, old)) {
        ::close(fd);
        return error;
    }
    backup.discard();
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}
} // namespace

namespace WholeFileWriter {

int write(const QByteArray &path, const QByteArray &data, bool inPlaceFallback)
{
    struct stat old;
    // Only a regular file is replaced as a file: anything else standing at path (a link put
    // there) is replaced by the new file.
    const bool replacing = ::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A file the user may not write is not replaced, even where the folder would let a new
    // one take its place: the refusal is the one a write to it would meet.
    if (replacing && ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return errno ? errno : EACCES;
    // Copies that killed writes left go first, before they take the room this one needs.
    removeLeftovers(path);
    const auto inPlace = [&] {
        const int error = writeInPlace(path, old, data);
        if (error == 0)
            BackupCopy::removeLeftovers(path);
        return error;
    };
    // A file of several names (hard links) is written over itself, so that each of them
    // shows the new text.
    if (inPlaceFallback && replacing && old.st_nlink > 1)
        return inPlace();
    QByteArray temporary;
    const int fd = MarkedCopy::create(folderOf(path), path, TemporaryMark, replacing ? 0600 : 0666, &temporary);
    if (fd < 0) {
        const int error = errno;
        if (inPlaceFallback && replacing && (error == EACCES || error == EPERM))
            return inPlace();
        return error;
    }
    // A replaced file keeps its owner, group, permissions, ACL and extended attributes. Where
    // the copy cannot be given them all (another user's file, saved by one who may not give
    // it to them), a document is written over itself instead, which keeps them.
    int error = replacing ? giveAttributesOf(path, old, fd) : 0;
    if (error == EPERM && inPlaceFallback) {
        ::unlink(temporary.constData());
        ::close(fd);
        return inPlace();
    }
    // What stands at path is no longer the file checked: nothing is written.
    if (error != 0 && error != EPERM) {
        ::unlink(temporary.constData());
        ::close(fd);
        return error;
    }
    error = 0;
    // Put in place before it is closed: closing ends the lock that marks the write as live.
    // The folder is synced after, so that the new name is on the disk when the save is done.
    if (!writeWhole(fd, data) || ::fsync(fd) != 0 || ::rename(temporary.constData(), path.constData()) != 0) {
        error = errno ? errno : EIO;
        ::unlink(temporary.constData());
    } else if (!FileBytes::syncFolder(folderOf(path), fd)) {
        error = errno ? errno : EIO;
    }
    ::close(fd);
    if (error == 0)
        BackupCopy::removeLeftovers(path);
    return error;
}

void removeLeftovers(const QByteArray &path)
{
    MarkedCopy::removeLeftovers(folderOf(path), path, TemporaryMark);
}

} // namespace WholeFileWriter
