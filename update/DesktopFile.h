#pragma once
// Files that the update windows write on the user's Desktop: the first free name of a
// series, and its creation, which never replaces a file that appeared meanwhile.
#include "platform/files/FolderItem.h"

#include <QFile>
#include <memory>

namespace DesktopFile {

// The first name of the series that does not exist on the Desktop: base + ext, then
// base + " (1)" + ext, base + " (2)" + ext and so on.
FolderItem FreeName(const QString &base, const QString &ext);

// Creates the file, empty, open for writing; IOException when it exists already or cannot
// be made.
std::unique_ptr<QFile> CreateNew(const FolderItem &file);

} // namespace DesktopFile
