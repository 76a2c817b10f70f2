/*
 * Implements FolderItem on Qt's file classes, keeping each item as a cleaned absolute path and
 * turning failures into the codes of LastErrorCode. Queries such as exists or isDirectory look at
 * the disk on every call. ReadAll, WriteAll and createAsFolder first reset LastErrorCode, then set
 * it from errno through ErrorCodeFor or from what the parent folder shows.
 */
#include "platform/FolderItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

FolderItem::FolderItem(const QString &path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
}

QString FolderItem::absolutePath() const
{
    // The stored path has no trailing separator, so one is added only for an existing folder; the
    // root "/" already ends with it.
    if (isDirectory() && !m_path.endsWith(QLatin1Char('/')))
        return m_path + QLatin1Char('/');
    return m_path;
}

QString FolderItem::name() const
{
    return QFileInfo(m_path).fileName();
}

QString FolderItem::displayName() const
{
    return name();
}

bool FolderItem::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

bool FolderItem::isDirectory() const
{
    return QFileInfo(m_path).isDir();
}

FolderItem FolderItem::parent() const
{
    // The folder containing this item, whether or not either exists.
    return FolderItem(QFileInfo(m_path).absolutePath());
}

FolderItem FolderItem::child(const QString &name) const
{
    return FolderItem(QDir(m_path).filePath(name));
}

bool FolderItem::createAsFolder()
{
    LastErrorCode = NoError;
    // mkpath also creates each missing intermediate folder and succeeds when the folder is already
    // there.
    if (QDir().mkpath(m_path))
        return true;
    // The failure is blamed on permissions when the parent exists, and otherwise on the missing
    // parent.
    LastErrorCode = parent().exists() ? AccessDenied : DestDoesNotExist;
    return false;
}

std::optional<FolderItem> FolderItem::GetFolderItem(const QString &path)
{
    // A NUL character cannot occur in a file-system path, so such a string names no item at all.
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
    case EDQUOT: return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return FileInUse;
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case EEXIST: return InvalidName;
    // Errors without a code of their own pass through as their system number; zero or a negative
    // value becomes -1.
    default: return systemError > 0 ? systemError : -1;
    }
}

std::optional<QByteArray> FolderItem::ReadAll()
{
    LastErrorCode = NoError;
    QFile file(m_path);
    // errno is cleared first so that a value left by an earlier call is not reported for this one.
    errno = 0;
    // A folder is reported as an invalid name before any open is attempted.
    if (QFileInfo(m_path).isDir()) {
        LastErrorCode = InvalidName;
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // When open fails without setting errno, the file is taken as missing.
        LastErrorCode = ErrorCodeFor(errno ? errno : ENOENT);
        return std::nullopt;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LastErrorCode = ErrorCodeFor(errno ? errno : EIO);
        return std::nullopt;
    }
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
    QSaveFile file(m_path);
    file.setDirectWriteFallback(inPlaceFallback);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        LastErrorCode = ErrorCodeFor(errno ? errno : EACCES);
        return false;
    }
    // A short write discards the temporary file, so the existing file is left untouched.
    if (file.write(data) != data.size()) {
        LastErrorCode = ErrorCodeFor(errno ? errno : EIO);
        file.cancelWriting();
        return false;
    }
    // commit puts the written content in place; its failure also leaves the old file.
    if (!file.commit()) {
        LastErrorCode = ErrorCodeFor(errno ? errno : EIO);
        return false;
    }
    return true;
}
