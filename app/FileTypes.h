#pragma once
// The document file types of the open and save dialogs.
#include <QString>
#include <QStringList>

struct FileType {
    QString Name;
    QStringList Extensions;
    // The dialogs' filter: "text/plain (*.asc *.ascii ...)".
    QString filter() const;
};

namespace MyTextFiles {
const FileType &Text();
} // namespace MyTextFiles
