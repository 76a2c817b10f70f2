#pragma once
// A whole copy of a file's old content, made before the file is written over itself and
// kept on the disk until the file holds a whole version again: at every moment of such a
// save, the file or the copy holds one version whole. The copy is beside the file, or, where
// that folder refuses it (or has no room for it), under the user's state folder:
// $XDG_STATE_HOME (else ~/.local/state), then "velantoris/backups", then the path of the
// file's folder. It is written under an unfinished copy's name and takes its own,
// ".NAME.velantoris-backup.IDENTITY." and six letters (what tells the file apart from every
// other, over time: OpenFile::identityOf), only once it is whole and synced, so that a copy of
// that name always holds a whole version, and tells which file it is of whatever name the
// file was saved under, and never of another file that took its inode number since. A whole
// copy that a killed save left and that holds the file's present text serves as the copy of
// the next save, which then needs no room for a second.
// Nobody may read it who may not read the file: beside it, it has the file's group and mode
// where the saver may give them and no ACL of the file's says otherwise, else 0600; under
// the home, 0600. A copy that a killed save left stays until the next successful save of
// that file; an unfinished one goes at the next save of that file.
#include <QByteArray>
#include <QList>

#include <sys/stat.h>

class BackupCopy {
public:
    // Copies the content of the open file fd (file: its status; identity: what tells it
    // apart) at path, file to file, and syncs the copy and its name before returning, unless
    // a copy that a killed save left holds that content already. Where no folder takes it,
    // there is none (made() is false).
    BackupCopy(const QByteArray &path, int fd, const struct stat &file, const QByteArray &identity);
    // Closes the copy, which stays unless it was discarded.
    ~BackupCopy();
    BackupCopy(const BackupCopy &) = delete;
    BackupCopy &operator=(const BackupCopy &) = delete;

    bool made() const { return m_fd >= 0; }
    QByteArray path() const { return m_copy; }
    // Puts the copy's content back into the open file fd, cut to its size and synced, after
    // a write over the file failed part-way. False with errno set.
    bool putBack(int fd) const;
    // Removes the copy, once the file holds a whole version again.
    void discard();

    // Removes the unfinished copies that killed saves of the file at path left, beside it
    // and under the home; those of live saves (locked) stay.
    static void removeUnfinished(const QByteArray &path);
    // Removes the whole copies of the file (identity: what tells it apart) that killed saves
    // left beside path and under the home, whatever name of it they were made under; copies
    // of live saves stay, and so do those of other files.
    static void removeCopiesOf(const QByteArray &path, const QByteArray &identity);
    // The whole copies of the file (identity: what tells it apart) beside path and under the
    // home, live or not.
    static QList<QByteArray> copiesOf(const QByteArray &path, const QByteArray &identity);
    // The folder under the user's state folder where the copies of the file at path go when
    // its own folder refuses them; empty when the user has no home.
    static QByteArray homeFolderFor(const QByteArray &path);

private:
    bool adoptIn(const QByteArray &folder, int fd, bool underHome);
    bool makeIn(const QByteArray &folder, bool shared, int fd, const struct stat &file);

    QByteArray m_path;
    QByteArray m_mark;
    QByteArray m_copy;
    off_t m_size = 0;
    int m_fd = -1;
    bool m_underHome = false;
};
