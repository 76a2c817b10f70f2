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
        // between the creation and the lock is being removed: another name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, candidate)) {
            *name = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Room on the disk for size bytes of the open file, reserved without changing the file:
// its size and content stay as they are until the first write. A file system that cannot
// reserve is judged by the free space it reports, with a margin for the blocks that map the
// file's own. False with errno set when there is not enough.
bool reserveRoom(int fd, qsizetype size)
{
    if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat st;
    struct statvfs fs;
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0)
        return false;
    const quint64 block = fs.f_frsize > 0 ? fs.f_frsize : (fs.f_bsize > 0 ? fs.f_bsize : 512);
    const quint64 wanted = (quint64(size) + block - 1) / block;
    const quint64 allocated = quint64(st.st_blocks) * 512 / block;
    if (wanted <= allocated)
        return true;
    const quint64 more = wanted - allocated;
    // One block of four-byte block numbers maps block / 4 blocks; three levels at most.
    const quint64 mapping = more / std::max<quint64>(block / 4, 1) + 3;
    if (more + mapping > quint64(fs.f_bavail)) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Writes every byte, or fails with errno set (a short write is a failure too).
bool writeWhole(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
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
    if (!reserveRoom(fd, data.size()) || !writeWhole(fd, data) || ::ftruncate(fd, off_t(data.size())) != 0) {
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
    QByteArray temporary;
    // A replaced file keeps its permissions; a new one gets the usual ones.
    const int fd = createTemporary(target, replacing ? 0600 : 0666, &temporary);
    if (fd < 0) {
        const int error = errno;
        if (inPlaceFallback && replacing && (error == EACCES || error == EPERM)) {
            if (writeInPlace(target, data))
                return 0;
            return errno ? errno : EIO;
        }
        return error;
    }
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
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
