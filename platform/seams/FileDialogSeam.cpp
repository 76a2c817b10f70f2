/*
 * Open and save each keep a responder in a function-local static. When it is set it answers in
 * place of QFileDialog, and the path it returns goes through itemFor just like a dialog's. Every
 * outcome without a usable path (Cancel, an empty path or no selection) becomes std::nullopt.
 */
#include "platform/seams/FileDialogSeam.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace FileDialogSeam {
namespace {
OpenResponder &openResponder()
{
    static OpenResponder r;
    return r;
}
SaveResponder &saveResponder()
{
    static SaveResponder r;
    return r;
}
std::optional<FolderItem> itemFor(const std::optional<QString> &path)
{
    // Covers both a responder's Cancel and the empty string that getOpenFileName returns when the
    // user cancels.
    if (!path || path->isEmpty())
        return std::nullopt;
    return FolderItem::GetFolderItem(*path);
}
} // namespace

std::optional<FolderItem> GetOpenFolderItem(const OpenRequest &request)
{
    if (openResponder())
        return itemFor(openResponder()(request));
    // Only the filter is passed; caption and start directory stay empty, and the parent is
    // whatever window is active, possibly none.
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(),
                                                      request.filter);
    return itemFor(path);
}

std::optional<FolderItem> ShowSaveDialog(const SaveRequest &request)
{
    if (saveResponder())
        return itemFor(saveResponder()(request));
    // A start folder that is missing or empty falls back to the home folder.
    const QString folder = QDir(request.startFolder).exists() ? request.startFolder : QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), request.title, folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The prompt replaces the label of the file-name field.
    dialog.setLabelText(QFileDialog::FileName, request.prompt);
    // A start folder that does not exist (no Desktop folder) leaves the dialog in the home
    // folder, with the suggested name alone.
    if (QDir(request.startFolder).exists())
        dialog.selectFile(QDir(request.startFolder).filePath(request.suggestedName));
    else
        dialog.selectFile(request.suggestedName);
    // An accepted dialog with nothing selected is treated like a Cancel; otherwise the first
    // selected path is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return itemFor(dialog.selectedFiles().first());
}

void setOpenResponder(OpenResponder responder)
{
    openResponder() = std::move(responder);
}

void setSaveResponder(SaveResponder responder)
{
    saveResponder() = std::move(responder);
}

} // namespace FileDialogSeam
