#include "platform/files/WholeFileWriter.h"

#include "platform/files/NativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using NativePath::folderOf;
using NativePath::joined;
using NativePath::nameOf;

namespace {
// The temporary copy of a write: hidden, beside the file, ".NAME.velantoris-save.XXXXXX"
// with six letters, a name that nothing but this application makes, so that copies a killed
// write left can be told apart and removed. A name too long to take the mark is shortened
// to fit the folder's limit on names.
const QByteArray TemporaryMark(".velantoris-save.");
constexpr qsizetype TemporarySuffixLength = 6;
bool isTemporaryLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
QByteArray temporaryPrefixFor(const QByteArray &target)
{
    const long limit = ::pathconf(folderOf(target).constData(), _PC_NAME_MAX);
    const qsizetype room = (limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX)) - 1 - TemporaryMark.size()
                           - TemporarySuffixLength;
    return '.' + nameOf(target).left(std::max<qsizetype>(room, 1)) + TemporaryMark;
}

// Whether the open file fd is still the entry at path (not removed or replaced meanwhile).
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}

// A new file beside target, for writing; -1 with errno set when the folder refuses it.
int createTemporary(const QByteArray &target, mode_t mode, QByteArray *name)
{
    const QByteArray prefix = joined(folderOf(target), temporaryPrefixFor(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (qsizetype i = 0; i < TemporarySuffixLength; ++i) {
            const int n = int(QRandomGenerator::global()->bounded(52));
            candidate += char(n < 26 ? 'A' + n : 'a' + n - 26);
        }
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Locked until it is put in place or removed, so that another instance removing the
        // copies of killed writes leaves this live one alone. One that such an instance took
        // between the creation and the lock is being removed by it: another name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, candidate)) {
                *name = candidate;
                return fd;
            }
        } else if (errno != EWOULDBLOCK) {
            // Where locks are not supported (ENOLCK on a network home without a lock
            // daemon) the copy goes without one: no instance can lock it to remove it.
            *name = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Writes size bytes at offset, every one, or fails with errno set (a short write is a
// failure too).
bool writeWholeAt(int fd, const char *p, off_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= n;
        offset += n;
    }
    return true;
}
bool writeWhole(int fd, const QByteArray &data)
{
    return writeWholeAt(fd, data.constData(), off_t(data.size()), 0);
}

// Writes size zero bytes at offset.
bool writeZeros(int fd, off_t offset, off_t size)
{
    const QByteArray zeros(64 * 1024, '\0');
    for (off_t done = 0; done < size; done += zeros.size()) {
        if (!writeWholeAt(fd, zeros.constData(), std::min<off_t>(size - done, zeros.size()), offset + done))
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

// Room on the disk for data as the open file's new content, taken before any byte of its
// old content changes, so that the write over it needs no more. Where the file system
// reserves (fallocate), the file's size and content stay as they are. Where it cannot
// (ext2), the free space this user may take is judged first (root's reserve is not
// theirs); then the file system itself is asked: the holes before the new end are filled
// with the zeros they read as, and the part of the new content past the old end is written
// there, taking exactly what the write will need, this user's quota and reserve counted. A
// refusal cuts the file back to its old size, its old bytes as they were. False with errno
// set when there is not room.
bool takeRoom(int fd, const QByteArray &data)
{
    const off_t size = off_t(data.size());
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat st;
    struct statvfs fs;
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0)
        return false;
    const quint64 block = fs.f_frsize > 0 ? fs.f_frsize : (fs.f_bsize > 0 ? fs.f_bsize : 512);
    // The blocks of data the file holds, from its size: its allocated blocks (st_blocks)
    // count those that map them as well, which the new content does not get to use.
    const quint64 wanted = (quint64(size) + block - 1) / block;
    const quint64 held = (quint64(st.st_size) + block - 1) / block;
    if (wanted > held) {
        const quint64 more = wanted - held;
        // One block of four-byte block numbers maps block / 4 blocks; three levels at most.
        const quint64 mapping = more / std::max<quint64>(block / 4, 1) + 3;
        if (more + mapping > quint64(fs.f_bavail)) {
            errno = ENOSPC;
            return false;
        }
    }
    const off_t oldSize = st.st_size;
    if (fillHoles(fd, std::min(oldSize, size))
        && (size <= oldSize || writeWholeAt(fd, data.constData() + oldSize, size - oldSize, oldSize)))
        return true;
    const int error = errno;
    [[maybe_unused]] const int cut = ::ftruncate(fd, oldSize);
    errno = error;
    return false;
}

// Gives the open copy every extended attribute of the file at from (its ACL among them, as
// system.posix_acl_access). False when one cannot be read or given; a file system without
// extended attributes has none to give.
bool copyExtendedAttributes(const QByteArray &from, int to)
{
    ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    QByteArray names(size, Qt::Uninitialized);
    size = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (size < 0)
        return false;
    names.truncate(size);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        ssize_t length = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(length, 0), Qt::Uninitialized);
        if (length >= 0)
            length = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (length < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(length), 0) != 0)
            return false;
    }
    return true;
}

// Makes the open copy the twin of the file it replaces in all but its content: owner and
// group, extended attributes and permissions. False when one of them could not be given
// (only root may give a file to another user, and a user only to a group of their own).
bool giveAttributesOf(const QByteArray &target, const struct stat &old, int fd)
{
    struct stat copy;
    bool twin = ::fstat(fd, &copy) == 0;
    if (twin && (copy.st_uid != old.st_uid || copy.st_gid != old.st_gid))
        twin = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    twin = copyExtendedAttributes(target, fd) && twin;
    // Last: a change of owner clears the set-user and set-group bits, and an ACL given sets
    // the group bits from its mask.
    return ::fchmod(fd, old.st_mode & 07777) == 0 && twin;
}

// Syncs and closes, keeping the first failure's errno.
bool syncAndClose(int fd)
{
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        errno = syncError;
    return synced && closed;
}

// Where a write of the path lands: the file a symbolic link leads to, not the link.
QByteArray writeTargetOf(const QByteArray &native)
{
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return native;
    char resolved[PATH_MAX];
    if (::realpath(native.constData(), resolved))
        return QByteArray(resolved);
    return native;
}

// The file written over itself; false with errno set.
bool writeInPlace(const QByteArray &target, const QByteArray &data)
{
    // A file-size limit refuses before anything is changed: the room reserved below does not
    // count against it, so the write itself would stop there, part-way.
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(data.size()) > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The room for the whole content first: without it not one byte is changed.
    if (!takeRoom(fd, data) || !writeWhole(fd, data) || ::ftruncate(fd, off_t(data.size())) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return syncAndClose(fd);
}
} // namespace

namespace WholeFileWriter {

int write(const QByteArray &path, const QByteArray &data, bool inPlaceFallback)
{
    const QByteArray target = writeTargetOf(path);
    struct stat old;
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // A file the user may not write is not replaced, even where the folder would let a new
    // one take its place: the refusal is the one a write to it would meet.
    if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return errno ? errno : EACCES;
    // Copies that killed writes left go first, before they take the room this one needs.
    removeLeftovers(target);
    const auto inPlace = [&] { return writeInPlace(target, data) ? 0 : (errno ? errno : EIO); };
    // A file of several names (hard links) is written over itself, so that each of them
    // shows the new text.
    if (inPlaceFallback && replacing && old.st_nlink > 1)
        return inPlace();
    QByteArray temporary;
    const int fd = createTemporary(target, replacing ? 0600 : 0666, &temporary);
    if (fd < 0) {
        const int error = errno;
        if (inPlaceFallback && replacing && (error == EACCES || error == EPERM))
            return inPlace();
        return error;
    }
    // A replaced file keeps its owner, group, permissions, ACL and extended attributes. Where
    // the copy cannot be given them all (another user's file, saved by one who may not give
    // it to them), a document is written over itself instead, which keeps them.
    if (replacing && !giveAttributesOf(target, old, fd) && inPlaceFallback) {
        ::unlink(temporary.constData());
        ::close(fd);
        return inPlace();
    }
    int error = 0;
    // Put in place before it is closed: closing ends the lock that marks the write as live.
    if (!writeWhole(fd, data) || ::fsync(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno ? errno : EIO;
        ::unlink(temporary.constData());
    }
    ::close(fd);
    return error;
}

void removeLeftovers(const QByteArray &path)
{
    const QByteArray prefix = temporaryPrefixFor(path);
    const QByteArray folder = folderOf(path);
    for (const QByteArray &entry : NativePath::entriesOf(folder)) {
        if (entry.size() != prefix.size() + TemporarySuffixLength || !entry.startsWith(prefix))
            continue;
        if (!std::all_of(entry.cbegin() + prefix.size(), entry.cend(), isTemporaryLetter))
            continue;
        const QByteArray candidate = joined(folder, entry);
        struct stat st;
        if (::lstat(candidate.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        int fd = ::open(candidate.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == EACCES)
            fd = ::open(candidate.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A live write (another instance saving now) holds its copy locked until the copy is
        // in place; one put in place or removed meanwhile is no longer at this name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, candidate))
            ::unlink(candidate.constData());
        ::close(fd);
    }
}

} // namespace WholeFileWriter
