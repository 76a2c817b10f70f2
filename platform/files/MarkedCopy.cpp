#include "platform/files/MarkedCopy.h"

#include "platform/files/NativePath.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using NativePath::joined;
using NativePath::nameOf;

namespace {
constexpr qsizetype SuffixLength = 6;

bool isSuffixLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QByteArray prefixFor(const QByteArray &folder, const QByteArray &path, const QByteArray &mark)
{
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype room = (limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX)) - 1 - mark.size() - SuffixLength;
    return '.' + nameOf(path).left(std::max<qsizetype>(room, 1)) + mark;
}

// Whether the open file fd is still the entry at path (not removed or replaced meanwhile).
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}
} // namespace

namespace MarkedCopy {

int create(const QByteArray &folder, const QByteArray &path, const QByteArray &mark, mode_t mode, QByteArray *copy)
{
    const QByteArray prefix = joined(folder, prefixFor(folder, path, mark));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = prefix;
        for (qsizetype i = 0; i < SuffixLength; ++i) {
            const int n = int(QRandomGenerator::global()->bounded(52));
            candidate += char(n < 26 ? 'A' + n : 'a' + n - 26);
        }
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // One that another instance took between the creation and the lock is being removed
        // by it: another name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, candidate)) {
                *copy = candidate;
                return fd;
            }
        } else if (errno != EWOULDBLOCK) {
            // Where locks are not supported (ENOLCK on a network home without a lock
            // daemon) the copy goes without one: no instance can lock it to remove it.
            *copy = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void removeLeftovers(const QByteArray &folder, const QByteArray &path, const QByteArray &mark)
{
    const QByteArray prefix = prefixFor(folder, path, mark);
    for (const QByteArray &entry : NativePath::entriesOf(folder)) {
        if (entry.size() != prefix.size() + SuffixLength || !entry.startsWith(prefix))
            continue;
        if (!std::all_of(entry.cbegin() + prefix.size(), entry.cend(), isSuffixLetter))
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
        // A live save holds its copy locked; one put in place or removed meanwhile is no
        // longer at this name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, candidate))
            ::unlink(candidate.constData());
        ::close(fd);
    }
}

} // namespace MarkedCopy
