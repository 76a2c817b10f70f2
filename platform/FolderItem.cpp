#include "platform/FolderItem.h"

#include <QDir>
#include <QFileInfo>

FolderItem::FolderItem(const QString &path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
}

QString FolderItem::absolutePath() const
{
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
    return FolderItem(QFileInfo(m_path).absolutePath());
}

FolderItem FolderItem::child(const QString &name) const
{
    return FolderItem(QDir(m_path).filePath(name));
}

bool FolderItem::createAsFolder()
{
    LastErrorCode = 0;
    if (QDir().mkpath(m_path))
        return true;
    LastErrorCode = parent().exists() ? 102 : 100;
    return false;
}
