#include "platform/files/WholeFileWriter.h"

#include "platform/files/BackupCopy.h"
#include "platform/files/FileBytes.h"
#include "platform/files/MarkedCopy.h"
#include "platform/files/NativePath.h"
#include "platform/files/OpenFile.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// Whether the file system of the open file has room for a content of size bytes, of which
// the file's blocks already hold the first held bytes: the free space this user may take
// (root's reserve is not theirs), with the blocks that map the new ones. On a file system
// that writes anew, what it has written since its last commit is committed first: until
// then it counts as free what a copy just made took.
bool roomFor(int fd, off_t size, off_t held, bool anew)
{
    struct statvfs fs;
    if ((anew && ::syncfs(fd) != 0) || ::fstatvfs(fd, &fs) != 0)
        return false;
    const quint64 block = fs.f_frsize > 0 ? fs.f_frsize : (fs.f_bsize > 0 ? fs.f_bsize : 512);
    // The blocks of data the file holds, from its size: its allocated blocks (st_blocks)
    // count those that map them as well, which the new content does not get to use.
    const quint64 wanted = (quint64(size) + block - 1) / block;
    const quint64 kept = (quint64(held) + block - 1) / block;
    if (wanted <= kept)
        return true;
    const quint64 more = wanted - kept;
    // One block of four-byte block numbers maps block / 4 blocks; three levels at most.
    const quint64 mapping = more / std::max<quint64>(block / 4, 1) + 3;
    if (more + mapping > quint64(fs.f_bavail)) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Whether fallocate can reserve room in the open file. The ext file systems' driver reserves
// only in a file mapped by extents: one of ext2's (mapped by blocks) is refused, and the
// refusal comes after the file was stamped as changed.
bool reserves(int fd)
{
    struct statfs fs;
    int flags = 0;
    return ::fstatfs(fd, &fs) != 0 || fs.f_type != EXT4_SUPER_MAGIC || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0
           || (flags & FS_EXTENT_FL) != 0;
}

// Room on the disk for data as the open file's new content (whose old size is oldSize),
// taken before any byte of its old content changes, so that the write over it needs no
// more. The free space is judged first, on every file system (for the whole new content
// where the file system writes every block anew, btrfs): a refusal then touches nothing of
// the file, since a reservation moves the file's times and may keep blocks even when it
// fails. Then the room is reserved where the file system can reserve (fallocate), the
// file's size and content as they are. Where it cannot (ext2), the file system itself is
// asked: the holes before the new end are filled with the zeros they read as, and the part
// of the new content past the old end is written there, taking exactly what the write will
// need, this user's quota and reserve counted. False with errno set when there is not room:
// what was taken past the old end is then still there, for the caller to cut back.
bool takeRoom(int fd, const QByteArray &data, off_t oldSize)
{
    const off_t size = off_t(data.size());
    if (size == 0)
        return true;
    const bool anew = writesAnew(fd);
    if (!roomFor(fd, size, anew ? 0 : oldSize, anew))
        return false;
    if (reserves(fd)) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
            return true;
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    return fillHoles(fd, std::min(oldSize, size))
           && (size <= oldSize || writeAt(fd, data.constData() + oldSize, size - oldSize, oldSize));
}

// After a save of the open file (st: its status before) that changed nothing of its content,
// gives back what takeRoom took past its old end, and leaves its size as it was: true when
// it is. Its old modification time is given back too, where the saver may set it (its
// owner, root): a reservation or a write moved it even when it failed. Its change time
// cannot be set.
bool leaveAsFound(int fd, const struct stat &st)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_size != st.st_size || now.st_blocks > st.st_blocks) {
        if (::ftruncate(fd, st.st_size) != 0 || ::fstat(fd, &now) != 0 || now.st_size != st.st_size)
            return false;
    }
    if (now.st_mtim.tv_sec != st.st_mtim.tv_sec || now.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        [[maybe_unused]] const int kept = ::futimens(fd, times);
    }
    return true;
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
// forWriting: for reading and writing, else for what needs only a descriptor of it.
int openChecked(const QByteArray &path, const struct stat &checked, bool forWriting)
{
    const int fd = forWriting ? ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                              : OpenFile::openForDescriptor(path);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !OpenFile::same(st, checked)) {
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
    const int from = openChecked(target, old, false);
    if (from < 0)
        return errno == EACCES ? EPERM : errno;
    struct stat copy;
    bool twin = ::fstat(fd, &copy) == 0;
    if (twin && (copy.st_uid != old.st_uid || copy.st_gid != old.st_gid))
        twin = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    twin = OpenFile::dropInheritedAcl(fd) && twin;
    twin = copyExtendedAttributes(from, fd) && twin;
    ::close(from);
    // Last: a change of owner clears the set-user and set-group bits, and an ACL given sets
    // the group bits from its mask.
    return ::fchmod(fd, old.st_mode & 07777) == 0 && twin ? 0 : EPERM;
}

// The regular file at target, checked as checked (and held open by the caller, so that no
// other file takes its place under that inode number), written over itself: 0, or the error
// number. Only that file is written, opened without following a link; any other (a link or
// a file put in its place) fails (ELOOP, EAGAIN) with nothing written. Its old content is
// copied whole to the disk, file to file (BackupCopy, which the identity ties to it),
// before any byte of it changes; only where no copy can be written is it held in memory. A
// refusal for room leaves the file, its modification time and the free space as they were.
// A write that fails part-way puts the old content back, synced, and its modification time,
// before the failure is said; where even that fails, the copy, which holds the only whole
// version, stays, and its path is in *keptCopy. The copy goes once the file holds a whole
// version again, the new or the old.
int writeInPlace(const QByteArray &target, const struct stat &checked, const QByteArray &identity,
                 const QByteArray &data, QByteArray *keptCopy)
{
    // A file-size limit refuses before anything is changed: the room reserved below does not
    // count against it, so the write itself would stop there, part-way.
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(data.size()) > limit.rlim_cur)
        return EFBIG;
    const int fd = openChecked(target, checked, true);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    BackupCopy backup(target, fd, st, identity);
    QByteArray old;
    if (!backup.made() && !FileBytes::readWhole(fd, st.st_size, &old)) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    bool whole = true;
    // The room for the whole content first: without it not one byte of the old content is
    // changed, and what was taken past its end is given back.
    if (!takeRoom(fd, data, st.st_size)) {
        error = errno;
        whole = leaveAsFound(fd, st);
    } else if (!writeWhole(fd, data) || ::ftruncate(fd, off_t(data.size())) != 0 || ::fsync(fd) != 0) {
        error = errno ? errno : EIO;
        whole = false;
    }
    if (!whole) {
        const bool back = backup.made() ? backup.putBack(fd)
                                        : writeWhole(fd, old) && ::ftruncate(fd, st.st_size) == 0 && ::fsync(fd) == 0;
        // Without the old content back, the copy holds the only whole version: it stays.
        if (!back) {
            if (keptCopy)
                *keptCopy = backup.path();
            ::close(fd);
            return error;
        }
        leaveAsFound(fd, st);
    }
    backup.discard();
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Whether a save failed for want of room.
bool isRoomError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}
} // namespace

namespace WholeFileWriter {

int write(const QByteArray &path, const QByteArray &data, bool inPlaceFallback, QByteArray *keptCopy,
          QList<QByteArray> *roomTakenBy)
{
    if (keptCopy)
        keptCopy->clear();
    if (roomTakenBy)
        roomTakenBy->clear();
    struct stat old;
    // Only a regular file is replaced as a file: anything else standing at path (a link put
    // there) is replaced by the new file.
    const bool replacing = ::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode);
    // The file replaced is held open and locked for the whole save. No other save of it runs
    // meanwhile: one could remove this one's copy, or tear what this one wrote. And no other
    // file can take its inode number, so that the file checked is the one written at every
    // step.
    int held = -1;
    const auto closeHeld = qScopeGuard([&held] {
        if (held >= 0)
            ::close(held);
    });
    QByteArray identity;
    if (replacing) {
        held = openChecked(path, old, false);
        if (held < 0 || ::fstat(held, &old) != 0)
            return errno;
        // Where files cannot be locked (a network file system without a lock daemon; NFS,
        // whose locks refuse a file open for reading only) the save goes on without.
        if (::flock(held, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EBADF && errno != EINVAL
            && errno != EOPNOTSUPP)
            return errno == EWOULDBLOCK ? EBUSY : errno;
        // A file the user may not write is not replaced, even where the folder would let a
        // new one take its place: the refusal is the one a write to it would meet.
        if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            return errno ? errno : EACCES;
        if (!OpenFile::stillNamed(held, path))
            return EAGAIN;
        identity = OpenFile::identityOf(held, old);
    }
    // Copies that killed writes left go first, before they take the room this one needs.
    removeLeftovers(path);
    // Once the file holds the new content whole, the copies of its old one go, whatever
    // name of it they were made under. A save refused for room names those that stay, which
    // take room.
    const auto done = [&](int error) {
        if (error == 0 && replacing)
            BackupCopy::removeCopiesOf(path, identity);
        else if (isRoomError(error) && replacing && roomTakenBy && (!keptCopy || keptCopy->isEmpty()))
            *roomTakenBy = BackupCopy::copiesOf(path, identity);
        return error;
    };
    const auto inPlace = [&] { return done(writeInPlace(path, old, identity, data, keptCopy)); };
    // A file of several names (hard links) is written over itself, so that each of them
    // shows the new text.
    if (inPlaceFallback && replacing && old.st_nlink > 1)
        return inPlace();
    QByteArray temporary;
    const int fd = MarkedCopy::create(folderOf(path), path, MarkedCopy::UnfinishedMark, replacing ? 0600 : 0666,
                                      &temporary);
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
    return done(error);
}

void removeLeftovers(const QByteArray &path)
{
    BackupCopy::removeUnfinished(path);
}

} // namespace WholeFileWriter
