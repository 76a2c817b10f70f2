/*
 * Splits and joins byte paths at their last '/' and lists a folder's entries, never converting
 * names to text.
 */
#include "platform/files/NativePath.h"

#include <dirent.h>

namespace NativePath {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at index 0 or none at all gives "/": "/a" and "a" both give "/", "/home/a" gives
    // "/home".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QList<QByteArray> entriesOf(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    // A folder that cannot be opened yields an empty list, like an empty one.
    if (!dir)
        return names;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

} // namespace NativePath
