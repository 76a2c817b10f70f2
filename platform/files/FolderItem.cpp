#include "platform/files/FolderItem.h"

#include "platform/files/NativePath.h"
#include "platform/files/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    if (isDirectory()) {
        LastErrorCode = InvalidName;
        return std::nullopt;
    }
    const int fd = ::open(m_native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LastErrorCode = ErrorCodeFor(errno ? errno : ENOENT);
        return std::nullopt;
    }
    struct stat st;
    // One byte more than the size, so that the read that finds the end needs no new room.
    QByteArray data(::fstat(fd, &st) == 0 && st.st_size > 0 ? qsizetype(st.st_size) + 1 : 4096,
                    Qt::Uninitialized);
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
    ::close(fd);
    data.truncate(used);
    return data;
}

bool FolderItem::WriteAll(const QByteArray &data, bool inPlaceFallback)
{
    LastErrorCode = NoError;
    if (!parent().isDirectory()) {
        LastErrorCode = DestDoesNotExist;
        return false;
    }
    if (isDirectory()) {
        LastErrorCode = InvalidName;
        return false;
    }
    LastErrorCode = ErrorCodeFor(WholeFileWriter::write(m_native, data, inPlaceFallback));
    return LastErrorCode == NoError;
}

void FolderItem::RemoveTemporaryLeftovers() const
{
    WholeFileWriter::removeLeftovers(m_native);
}
