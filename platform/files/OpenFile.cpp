/*
 * Implements the shared checks declared with OpenFile: comparing a descriptor's status with what a
 * name holds now, building an identity string from device, inode and birth time, generation or
 * content, opening for a descriptor only, and removing an inherited access ACL. Each function
 * works on an already open descriptor or a path.
 */
#include "platform/files/OpenFile.h"

#include <QCryptographicHash>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace OpenFile {

bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened, named;
    // lstat compares a symbolic link at path itself, so a link put there never matches the open
    // file.
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && same(opened, named);
}

QByteArray identityOf(int fd, const struct stat &st)
{
    const QByteArray place = QByteArray::number(quint64(st.st_dev), 16) + '-' + QByteArray::number(quint64(st.st_ino), 16);
    struct statx sx;
    // An empty path with AT_EMPTY_PATH asks about fd itself; the mask check covers file systems
    // that keep no birth time.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return place + "-b"
               + QByteArray::number(quint64(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec, 16);
    int generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0)
        return place + "-g" + QByteArray::number(quint32(generation), 16);
    char start[4096];
    // pread leaves the file offset unmoved; a failed read hashes no bytes.
    const ssize_t n = ::pread(fd, start, sizeof start, 0);
    const QByteArray hash = QCryptographicHash::hash(QByteArray(start, std::max<ssize_t>(n, 0)),
                                                     QCryptographicHash::Sha256);
    return place + "-s" + QByteArray::number(quint64(st.st_size), 16) + '-' + hash.left(8).toHex();
}

int openForDescriptor(const QByteArray &path, int flags)
{
    flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.constData(), O_RDONLY | flags);
    // Only a read refusal tries write-only; any other failure is returned as it is.
    return fd < 0 && errno == EACCES ? ::open(path.constData(), O_WRONLY | flags) : fd;
}

bool dropInheritedAcl(int fd)
{
    // ENODATA means the file had no such ACL.
    return ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP;
}

} // namespace OpenFile
