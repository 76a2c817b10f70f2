#pragma once
// A file or folder of the file system, as a small value: its path, whether it exists, its
// display name, its parent and children, and the code of the last failure of an operation
// on it (ErrorCode; any other number is a system error of another kind).
//
// The file system names files by bytes, which need not be UTF-8 (names from old disks and
// archives often are not). The item keeps those bytes and reads and writes through them;
// its QString path is the name as shown, which for such a name does not lead back to it.
#include <QByteArray>
#include <QString>
#include <QStringList>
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
    // A name of the path that does not exist but holds U+FFFD (a name that is not UTF-8,
    // as Qt shows it) stands for the entry of its folder shown that way, when exactly one is.
    explicit FolderItem(const QString &path);

    // The item for an absolute path, with LastErrorCode 0 when it exists, 101 when it does
    // not, 100 when its folder does not exist either; nothing for a path that names no item.
    static std::optional<FolderItem> GetFolderItem(const QString &path);

    QString absolutePath() const;  // a folder's path ends with the separator "/"
    QString path() const { return m_path; }
    // Whether path() names the file: false for a path that is not UTF-8.
    bool pathIsText() const;
    QString name() const;
    QString displayName() const;
    bool exists() const;
    bool isDirectory() const;
    FolderItem parent() const;
    FolderItem child(const QString &name) const;
    bool createAsFolder();

    // The whole content; nothing when the file cannot be read (LastErrorCode says why), or is
    // not a regular file (InvalidName, as for a folder), which is never opened to wait.
    std::optional<QByteArray> ReadAll();
    // Replaces the whole file, or leaves it as it was (WholeFileWriter says how); with
    // inPlaceFallback a file whose folder refuses new files is written over itself. It lands
    // on the file the item stood for when it was last read or written through this item (a
    // symbolic link's target then), whatever its name leads to now: a link put in that
    // file's place meanwhile is replaced, not followed. An item never read or written lands
    // where its name leads now.
    bool WriteAll(const QByteArray &data, bool inPlaceFallback = false);
    // After a WriteAll that failed part-way and could not put the old content back: the path
    // of the copy that holds it whole (the file itself is torn). Empty otherwise.
    QString KeptCopyPath() const { return m_keptCopy; }
    // After a WriteAll refused for room: the copies of the file's older texts that saves cut
    // short left, which take room (the file itself is as it was). Empty otherwise.
    QStringList CopiesTakingRoom() const { return m_copiesTakingRoom; }
    // Removes the temporary copies that killed writes of this file left.
    void RemoveTemporaryLeftovers() const;

    // The code for a system error number of a failed open, read or write.
    static int ErrorCodeFor(int systemError);

    int LastErrorCode = NoError;

private:
    static FolderItem fromNative(const QByteArray &native);

    QString m_path;
    QByteArray m_native;
    // The path of the file last read or written (a symbolic link's target then); empty
    // before.
    QByteArray m_target;
    QString m_keptCopy;
    QStringList m_copiesTakingRoom;
};
