#pragma once
// A file or folder of the file system, as a small value: its path, whether it exists, its
// display name, its parent and children, and the code of the last failure of an operation
// on it (100 destination does not exist, 101 file not found, 102 access denied, 103 not
// enough memory, 104 file in use, 105 invalid name; 0 no error).
#include <QString>

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(const QString &path);

    QString absolutePath() const;  // a folder's path ends with the separator "/"
    QString path() const { return m_path; }
    QString name() const;
    QString displayName() const;
    bool exists() const;
    bool isDirectory() const;
    FolderItem parent() const;
    FolderItem child(const QString &name) const;
    bool createAsFolder();

    int LastErrorCode = 0;

private:
    QString m_path;
};
