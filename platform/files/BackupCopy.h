#pragma once
// A whole copy of a file's old content, made before the file is written over itself and
// kept on the disk until the file holds a whole version again: at every moment of such a
// save, the file or the copy holds one version whole. The copy is beside the file,
// ".NAME.velantoris-backup." and six letters, or, where that folder refuses it (or has no
// room for it), at the same name under the user's state folder: $XDG_STATE_HOME (else
// ~/.local/state), then "velantoris/backups", then the path of the file's folder. Nobody
// may read it who may not read the file: beside it, it has the file's group and mode where
// the saver may give them and no ACL of the file's says otherwise, else 0600; under the
// home, 0600. A copy that a killed save left stays until the next successful save of that
// file.
#include <QByteArray>

#include <sys/stat.h>

class BackupCopy {
public:
    // Copies old, the content of the file at path (fd: the file open, file: its status), and
    // syncs the copy and its name before returning. Where no folder takes it, there is none
    // (made() is false).
    BackupCopy(const QByteArray &path, int fd, const struct stat &file, const QByteArray &old);
    // Closes the copy, which stays unless it was discarded.
    ~BackupCopy();
    BackupCopy(const BackupCopy &) = delete;
    BackupCopy &operator=(const BackupCopy &) = delete;

    bool made() const { return m_fd >= 0; }
    QByteArray path() const { return m_copy; }
    // Removes the copy, once the file holds a whole version again.
    void discard();

    // Removes the copies of the file at path that killed saves left, beside it and under
    // the home; copies of live saves (locked) stay.
    static void removeLeftovers(const QByteArray &path);
    // The folder under the user's state folder where the copies of the file at path go when
    // its own folder refuses them; empty when the user has no home.
    static QByteArray homeFolderFor(const QByteArray &path);

private:
    bool makeIn(const QByteArray &folder, bool shared, const struct stat &file, const QByteArray &old);

    QByteArray m_path;
    QByteArray m_copy;
    int m_fd = -1;
    bool m_underHome = false;
};
