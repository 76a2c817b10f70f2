#pragma once
// The application bundle's Resources folder: beside the executable.
#include <optional>
#include "platform/files/FolderItem.h"

namespace Bundle {
// The Resources folder, or nothing when there is none beside the executable.
std::optional<FolderItem> ResourcesFolder();
} // namespace Bundle
