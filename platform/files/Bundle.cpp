/*
 * Finds the Resources folder beside the running executable, giving nothing when no folder is
 * there.
 */
#include "platform/files/Bundle.h"

#include <QCoreApplication>
#include <QDir>

namespace Bundle {
std::optional<FolderItem> ResourcesFolder()
{
    // Resolved against the executable's own folder, not the current working directory.
    const FolderItem folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources")));
    if (!folder.isDirectory())
        return std::nullopt;
    return folder;
}
} // namespace Bundle
