#include "platform/files/OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>

namespace OpenFile {

bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && same(opened, named);
}

int openForDescriptor(const QByteArray &path, int flags)
{
    flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.constData(), O_RDONLY | flags);
    return fd < 0 && errno == EACCES ? ::open(path.constData(), O_WRONLY | flags) : fd;
}

bool dropInheritedAcl(int fd)
{
    return ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP;
}

} // namespace OpenFile
