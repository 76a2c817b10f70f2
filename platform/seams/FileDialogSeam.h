#pragma once
// The open and save dialogs. Production code always shows the real QFileDialog; a test
// installs a responder that picks the file (or cancels) and sees every request.
#include "platform/files/FolderItem.h"

#include <functional>
#include <optional>

namespace FileDialogSeam {

struct OpenRequest {
    QString filter;
};

struct SaveRequest {
    QString filter;
    QString title;
    QString prompt;
    QString startFolder;
    QString suggestedName;
};

// A path, or nothing for Cancel.
using OpenResponder = std::function<std::optional<QString>(const OpenRequest &)>;
using SaveResponder = std::function<std::optional<QString>(const SaveRequest &)>;

std::optional<FolderItem> GetOpenFolderItem(const OpenRequest &request);
std::optional<FolderItem> ShowSaveDialog(const SaveRequest &request);

void setOpenResponder(OpenResponder responder);
void setSaveResponder(SaveResponder responder);

} // namespace FileDialogSeam
