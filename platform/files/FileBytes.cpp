#include "platform/files/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileBytes {

bool writeAt(int fd, const char *p, off_t size, off_t offset)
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

bool readWhole(int fd, off_t size, QByteArray *data)
{
    // One byte more than the size, so that a file that grew meanwhile is seen.
    QByteArray read(qsizetype(size) + 1, Qt::Uninitialized);
    off_t used = 0;
    while (used < off_t(read.size())) {
        const ssize_t n = ::pread(fd, read.data() + used, size_t(read.size() - used), used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        used += n;
    }
    if (used != size) {
        errno = EAGAIN;
        return false;
    }
    read.truncate(qsizetype(used));
    *data = std::move(read);
    return true;
}

namespace {
// Reads size bytes at offset, all of them; false at the end of the file or on an error.
bool readAt(int fd, char *p, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}
} // namespace

bool sameContent(int a, int b, off_t size)
{
    struct stat sa, sb;
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != size || sb.st_size != size)
        return false;
    constexpr size_t Block = 1 << 20;
    QByteArray left(Block, Qt::Uninitialized), right(Block, Qt::Uninitialized);
    for (off_t done = 0; done < size; done += off_t(Block)) {
        const size_t part = size_t(std::min<off_t>(size - done, off_t(Block)));
        if (!readAt(a, left.data(), part, done) || !readAt(b, right.data(), part, done)
            || std::memcmp(left.constData(), right.constData(), part) != 0)
            return false;
    }
    return true;
}

bool copyWhole(int from, int to, off_t size)
{
    off_t done = 0;
    // The kernel copies without the data passing through here; where it cannot (another file
    // system, an old kernel), a buffer of fixed size does.
    bool kernel = true;
    while (done < size && kernel) {
        loff_t in = done, out = done;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, size_t(size - done), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF))
            kernel = false;
        else if (n < 0)
            return false;
        else if (n == 0)
            break;
        else
            done += n;
    }
    QByteArray buffer(qsizetype(std::min<off_t>(size - done, 1024 * 1024)), Qt::Uninitialized);
    while (done < size) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<off_t>(size - done, buffer.size())), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!writeAt(to, buffer.constData(), n, done))
            return false;
        done += n;
    }
    // Nothing more than size either: a file that grew or shrank meanwhile is not copied.
    char more;
    ssize_t n;
    while ((n = ::pread(from, &more, 1, size)) < 0 && errno == EINTR) {
    }
    if (n < 0)
        return false;
    if (done != size || n != 0) {
        errno = EAGAIN;
        return false;
    }
    return true;
}

bool syncFolder(const QByteArray &folder, int fd)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return ::syncfs(fd) == 0;
    // A file system that cannot sync a folder (EINVAL) keeps its names by other means.
    const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(dir);
    errno = error;
    return synced;
}

} // namespace FileBytes
