/*
 * Finds a free name of a numbered series on the Desktop, then creates the file with an exclusive
 * open, so a name taken after the search raises an IOException instead of being overwritten.
 */
#include "update/DesktopFile.h"

#include "platform/system/Exceptions.h"

#include <QStandardPaths>
#include <cerrno>

namespace DesktopFile {

FolderItem FreeName(const QString &base, const QString &ext)
{
    const FolderItem desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    for (qint64 n = 0;; ++n) {
        // For base "Notes" and ext ".txt", n 0 gives "Notes.txt" and n 2 gives "Notes (2).txt";
        // the loop stops only at a name that does not exist.
        const QString name = n == 0 ? base + ext : base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        FolderItem candidate = desktop.child(name);
        if (!candidate.exists())
            return candidate;
    }
}

std::unique_ptr<QFile> CreateNew(const FolderItem &file)
{
    auto f = std::make_unique<QFile>(file.path());
    // Created only when no file of that name exists, in the same step as the test.
    if (!f->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw IOException(FolderItem::ErrorCodeFor(errno), QStringLiteral("cannot create %1: %2").arg(file.path(), f->errorString()));
    }
    return f;
}

} // namespace DesktopFile
