#pragma once
// A file or folder of the file system, as a small value: its path, whether it exists, its
// display name, its parent and children, and the code of the last failure of an operation
// on it (ErrorCode; any other number is a system error of another kind).
#include <QByteArray>
#include <QString>
#include <optional>

class FolderItem {
public:
    // The codes of LastErrorCode that have a message of their own.
    enum ErrorCode : int {
        NoError = 0,
        DestDoesNotExist = 100,
        FileNotFound = 101,
        AccessDenied = 102,
        NotEnoughMemory = 103,
        FileInUse = 104,
        InvalidName = 105,
    };

    FolderItem() = default;
    explicit FolderItem(const QString &path);

    // The item for an absolute path, with LastErrorCode 0 when it exists, 101 when it does
    // not, 100 when its folder does not exist either; nothing for a path that names no item.
    static std::optional<FolderItem> GetFolderItem(const QString &path);

    QString absolutePath() const;  // a folder's path ends with the separator "/"
    QString path() const { return m_path; }
    QString name() const;
    QString displayName() const;
    bool exists() const;
    bool isDirectory() const;
    FolderItem parent() const;
    FolderItem child(const QString &name) const;
    bool createAsFolder();

    // The whole content; nothing when the file cannot be read (LastErrorCode says why).
    std::optional<QByteArray> ReadAll();
    // Replaces the whole file: written to a temporary file first and put in place only
    // after a successful close, so a failure never leaves a torn file. With inPlaceFallback,
    // a file whose folder refuses the temporary file (a read-only folder holding a writable
    // file) is written in place instead, which can tear it on a failure but saves it.
    bool WriteAll(const QByteArray &data, bool inPlaceFallback = false);

    // The code for a system error number of a failed open, read or write.
    static int ErrorCodeFor(int systemError);

    int LastErrorCode = NoError;

private:
    QString m_path;
};
