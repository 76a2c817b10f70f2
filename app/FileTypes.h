#pragma once
// The file types the application defines at start-up: the documents' type, which the open
// and save dialogs filter on, and a binary type that nothing uses.
#include <QString>
#include <QStringList>

struct FileType {
    QString Name;
    QStringList Extensions;
    QString MacType;
    QString MacCreator;
    // The dialogs' filter: "text/plain (*.asc *.ascii ...)".
    QString filter() const;
};

namespace MyTextFiles {
const FileType &Text();
} // namespace MyTextFiles

namespace MyFiles {
const FileType &MyBinFiles();
} // namespace MyFiles
