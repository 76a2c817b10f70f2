#include "platform/files/MarkedCopy.h"

#include "platform/files/NativePath.h"
#include "platform/files/OpenFile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using NativePath::joined;
using NativePath::nameOf;

namespace {
constexpr qsizetype SuffixLength = 6;
constexpr int Attempts = 100;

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

QByteArray withSuffix(const QByteArray &prefix)
{
    QByteArray candidate = prefix;
    for (qsizetype i = 0; i < SuffixLength; ++i) {
        const int n = int(QRandomGenerator::global()->bounded(52));
        candidate += char(n < 26 ? 'A' + n : 'a' + n - 26);
    }
    return candidate;
}

// Whether entry ends with mark and six letters.
bool endsWithMark(const QByteArray &entry, const QByteArray &mark)
{
    return entry.size() > mark.size() + SuffixLength
           && std::all_of(entry.cend() - SuffixLength, entry.cend(), isSuffixLetter)
           && entry.chopped(SuffixLength).endsWith(mark);
}

// Removes the copy at path unless a live save holds it.
void removeUnlocked(const QByteArray &path)
{
    const int fd = MarkedCopy::openUnheld(path);
    if (fd < 0)
        return;
    ::unlink(path.constData());
    ::close(fd);
}
} // namespace

namespace MarkedCopy {

int create(const QByteArray &folder, const QByteArray &path, const QByteArray &mark, mode_t mode, QByteArray *copy)
{
    const QByteArray prefix = joined(folder, prefixFor(folder, path, mark));
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const QByteArray candidate = withSuffix(prefix);
        const int fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // One that another instance took between the creation and the lock is being removed
        // by it: another name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (OpenFile::stillNamed(fd, candidate)) {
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

bool rename(QByteArray *copy, const QByteArray &folder, const QByteArray &path, const QByteArray &mark)
{
    const QByteArray prefix = joined(folder, prefixFor(folder, path, mark));
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const QByteArray candidate = withSuffix(prefix);
        if (::renameat2(AT_FDCWD, copy->constData(), AT_FDCWD, candidate.constData(), RENAME_NOREPLACE) == 0) {
            *copy = candidate;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL)
            return false;
        // A file system that cannot rename without replacing (a network one) can link.
        if (::link(copy->constData(), candidate.constData()) == 0) {
            ::unlink(copy->constData());
            *copy = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

int openUnheld(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int fd = OpenFile::openForDescriptor(path);
    if (fd < 0)
        return -1;
    // A live save holds its copy locked; one put in place or removed meanwhile is no
    // longer at this name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && OpenFile::stillNamed(fd, path))
        return fd;
    ::close(fd);
    return -1;
}

void removeLeftovers(const QByteArray &folder, const QByteArray &path, const QByteArray &mark)
{
    const QByteArray prefix = prefixFor(folder, path, mark);
    for (const QByteArray &entry : NativePath::entriesOf(folder)) {
        if (entry.size() == prefix.size() + SuffixLength && entry.startsWith(prefix) && endsWithMark(entry, mark))
            removeUnlocked(joined(folder, entry));
    }
}

QList<QByteArray> find(const QByteArray &folder, const QByteArray &mark)
{
    QList<QByteArray> found;
    for (const QByteArray &entry : NativePath::entriesOf(folder)) {
        struct stat st;
        const QByteArray candidate = joined(folder, entry);
        if (entry.startsWith('.') && endsWithMark(entry, mark) && ::lstat(candidate.constData(), &st) == 0
            && S_ISREG(st.st_mode))
            found << candidate;
    }
    return found;
}

void removeLeftovers(const QByteArray &folder, const QByteArray &mark)
{
    for (const QByteArray &copy : find(folder, mark))
        removeUnlocked(copy);
}

} // namespace MarkedCopy
