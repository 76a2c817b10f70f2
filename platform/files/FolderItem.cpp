#include "platform/files/FolderItem.h"

#include "platform/files/NativePath.h"
#include "platform/files/OpenFile.h"
#include "platform/files/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using NativePath::folderOf;
using NativePath::joined;
using NativePath::nameOf;

namespace {
const QChar Replacement(QChar::ReplacementCharacter);

// The bytes of a clean absolute path. A name that does not exist as written but holds
// U+FFFD stands for the one entry of its folder that Qt shows that way, if there is one.
QByteArray nativeOf(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!path.contains(Replacement))
        return encoded;
    struct stat st;
    if (::lstat(encoded.constData(), &st) == 0)
        return encoded;
    QByteArray native("/");
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QByteArray next = joined(native, QFile::encodeName(name));
        if (name.contains(Replacement) && ::lstat(next.constData(), &st) != 0) {
            QList<QByteArray> matches;
            for (const QByteArray &entry : NativePath::entriesOf(native)) {
                if (QFile::decodeName(entry) == name)
                    matches << entry;
            }
            if (matches.size() == 1)
                next = joined(native, matches.first());
        }
        native = next;
    }
    return native;
}

// The path without symbolic links of what path leads to; empty when it leads nowhere.
QByteArray realPathOf(const QByteArray &path)
{
    QByteArray resolved;
    if (char *real = ::realpath(path.constData(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    return resolved;
}

// The path of the open file fd (st: its status) without symbolic links, checked to name that
// file still; empty when none does.
QByteArray resolvedPathOf(int fd, const struct stat &st, const QByteArray &native)
{
    const auto names = [&st](const QByteArray &path) {
        struct stat named;
        return path.startsWith('/') && ::lstat(path.constData(), &named) == 0 && OpenFile::same(named, st);
    };
    char buffer[PATH_MAX];
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(opened.constData(), buffer, sizeof buffer);
    if (n > 0 && n < ssize_t(sizeof buffer) && names(QByteArray(buffer, n)))
        return QByteArray(buffer, n);
    const QByteArray resolved = realPathOf(native);
    return names(resolved) ? resolved : QByteArray();
}

// Where a write of the path lands now: the file a symbolic link leads to, not the link (a
// link that leads nowhere is replaced).
QByteArray writeTargetOf(const QByteArray &native)
{
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return native;
    const QByteArray resolved = realPathOf(native);
    return resolved.isEmpty() ? native : resolved;
}
} // namespace

FolderItem::FolderItem(const QString &path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
    , m_native(nativeOf(m_path))
{
}

FolderItem FolderItem::fromNative(const QByteArray &native)
{
    FolderItem item;
    item.m_native = native;
    item.m_path = QFile::decodeName(native);
    return item;
}

QString FolderItem::absolutePath() const
{
    if (isDirectory() && !m_path.endsWith(QLatin1Char('/')))
        return m_path + QLatin1Char('/');
    return m_path;
}

bool FolderItem::pathIsText() const
{
    return QFile::encodeName(m_path) == m_native;
}

QString FolderItem::name() const
{
    return QFile::decodeName(nameOf(m_native));
}

QString FolderItem::displayName() const
{
    return name();
}

bool FolderItem::exists() const
{
    struct stat st;
    return !m_native.isEmpty() && ::stat(m_native.constData(), &st) == 0;
}

bool FolderItem::isDirectory() const
{
    struct stat st;
    return !m_native.isEmpty() && ::stat(m_native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderItem FolderItem::parent() const
{
    return fromNative(folderOf(m_native));
}

FolderItem FolderItem::child(const QString &name) const
{
    if (QDir::isAbsolutePath(name))
        return FolderItem(name);
    return fromNative(joined(m_native, QFile::encodeName(name)));
}

bool FolderItem::createAsFolder()
{
    LastErrorCode = NoError;
    if (QDir().mkpath(m_path))
        return true;
    LastErrorCode = parent().exists() ? AccessDenied : DestDoesNotExist;
    return false;
}

std::optional<FolderItem> FolderItem::GetFolderItem(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    FolderItem item(path);
    if (item.exists())
        item.LastErrorCode = NoError;
    else
        item.LastErrorCode = item.parent().isDirectory() ? FileNotFound : DestDoesNotExist;
    return item;
}

int FolderItem::ErrorCodeFor(int systemError)
{
    switch (systemError) {
    case 0: return NoError;
    case ENOENT: return FileNotFound;
    case ENOTDIR: return DestDoesNotExist;
    case EACCES:
    case EPERM:
    case EROFS: return AccessDenied;
    case ENOMEM:
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return FileInUse;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case EEXIST: return InvalidName;
    default: return systemError > 0 ? systemError : -1;
    }
}

std::optional<QByteArray> FolderItem::ReadAll()
{
    LastErrorCode = NoError;
    // Only a regular file is a document. A folder, a pipe, a socket or a device is refused as
    // a folder always was, before it is opened: opening a pipe waits for a writer, and a
    // device may never end. Opened without waiting, and checked again, for one put there
    // meanwhile.
    struct stat st;
    if (::stat(m_native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        LastErrorCode = InvalidName;
        return std::nullopt;
    }
    const int fd = ::open(m_native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        LastErrorCode = ErrorCodeFor(errno ? errno : ENOENT);
        return std::nullopt;
    }
    const bool known = ::fstat(fd, &st) == 0;
    if (known && !S_ISREG(st.st_mode)) {
        ::close(fd);
        LastErrorCode = InvalidName;
        return std::nullopt;
    }
    // One byte more than the size, so that the read that finds the end needs no new room.
    QByteArray data(known && st.st_size > 0 ? qsizetype(st.st_size) + 1 : 4096, Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            LastErrorCode = ErrorCodeFor(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        used += n;
    }
    // What the name stood for now is where the document is saved, whatever it leads to then.
    m_target = known ? resolvedPathOf(fd, st, m_native) : QByteArray();
    ::close(fd);
    data.truncate(used);
    return data;
}

bool FolderItem::WriteAll(const QByteArray &data, bool inPlaceFallback)
{
    LastErrorCode = NoError;
    m_keptCopy.clear();
    m_copiesTakingRoom.clear();
    if (!parent().isDirectory()) {
        LastErrorCode = DestDoesNotExist;
        return false;
    }
    if (isDirectory()) {
        LastErrorCode = InvalidName;
        return false;
    }
    const QByteArray target = m_target.isEmpty() ? writeTargetOf(m_native) : m_target;
    QByteArray keptCopy;
    QList<QByteArray> takingRoom;
    LastErrorCode = ErrorCodeFor(WholeFileWriter::write(target, data, inPlaceFallback, &keptCopy, &takingRoom));
    if (LastErrorCode != NoError) {
        m_keptCopy = QFile::decodeName(keptCopy);
        for (const QByteArray &copy : std::as_const(takingRoom))
            m_copiesTakingRoom << QFile::decodeName(copy);
        return false;
    }
    m_target = target;
    return true;
}

void FolderItem::RemoveTemporaryLeftovers() const
{
    WholeFileWriter::removeLeftovers(m_native);
}
