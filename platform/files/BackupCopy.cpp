#include "platform/files/BackupCopy.h"

#include "platform/files/FileBytes.h"
#include "platform/files/MarkedCopy.h"
#include "platform/files/NativePath.h"
#include "platform/files/OpenFile.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

using NativePath::folderOf;
using NativePath::joined;

namespace {
// The permissions of a copy that only its maker may read.
constexpr mode_t PrivateMode = 0600;

// The mark of a whole copy of the file: ".velantoris-backup." and what tells the file apart
// (OpenFile::identityOf).
QByteArray backupMarkOf(const QByteArray &identity)
{
    return ".velantoris-backup." + identity + '.';
}

// Where the application keeps its state: $XDG_STATE_HOME, else ~/.local/state, then its
// own folder; empty without a home.
QByteArray applicationStateFolder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) {
            const passwd *user = ::getpwuid(::geteuid());
            home = user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArray();
        }
        if (!home.startsWith('/'))
            return QByteArray();
        state = joined(home, ".local/state");
    }
    return joined(state, "velantoris");
}

// Makes the folders of path that do not exist, for this user only; those it made, from the
// top down, in *made. False with errno set.
bool makeFolders(const QByteArray &path, QList<QByteArray> *made)
{
    QByteArray folder;
    for (const QByteArray &name : path.split('/')) {
        if (name.isEmpty())
            continue;
        folder += '/' + name;
        if (::mkdir(folder.constData(), 0700) == 0)
            *made << folder;
        else if (errno != EEXIST)
            return false;
    }
    return true;
}

// Removes the empty folders from folder up to the application's state folder.
void removeEmptyFolders(QByteArray folder, const QByteArray &top)
{
    while (folder.startsWith(top) && ::rmdir(folder.constData()) == 0 && folder != top)
        folder = folderOf(folder);
}

// The folder under the home where copies of the file at path are, when it exists.
QByteArray existingHomeFolderFor(const QByteArray &path)
{
    const QByteArray home = BackupCopy::homeFolderFor(path);
    return !home.isEmpty() && ::access(home.constData(), F_OK) == 0 ? home : QByteArray();
}
} // namespace

BackupCopy::BackupCopy(const QByteArray &path, int fd, const struct stat &file, const QByteArray &identity)
    : m_path(path)
    , m_mark(backupMarkOf(identity))
    , m_size(file.st_size)
{
    // A copy that a killed save left and that holds the file's text as it is now serves as
    // this one: a second would take room the save may not have.
    if (adoptIn(folderOf(path), fd, false))
        return;
    const QByteArray existing = existingHomeFolderFor(path);
    if (!existing.isEmpty() && adoptIn(existing, fd, true))
        return;
    // The file's group class is what its mode says only without an ACL: with one, its own
    // group may have less than the mode's group bits (the ACL's mask) give.
    const bool ownAcl = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
    if (makeIn(folderOf(path), !ownAcl, fd, file))
        return;
    const QByteArray home = homeFolderFor(path);
    if (home.isEmpty())
        return;
    QList<QByteArray> made;
    m_underHome = makeFolders(home, &made) && makeIn(home, false, fd, file);
    // The names of the folders made for it are on the disk with its own.
    bool synced = m_underHome;
    for (const QByteArray &folder : made)
        synced = synced && FileBytes::syncFolder(folderOf(folder), m_fd);
    if (m_underHome && !synced)
        discard();
    else if (!m_underHome && !made.isEmpty())
        removeEmptyFolders(made.last(), applicationStateFolder());
}

BackupCopy::~BackupCopy()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// underHome: folder is the one under the home.
bool BackupCopy::adoptIn(const QByteArray &folder, int fd, bool underHome)
{
    for (const QByteArray &copy : MarkedCopy::find(folder, m_mark)) {
        const int copyFd = MarkedCopy::openUnheld(copy);
        if (copyFd < 0)
            continue;
        if (FileBytes::sameContent(copyFd, fd, m_size)) {
            m_copy = copy;
            m_fd = copyFd;
            m_underHome = underHome;
            return true;
        }
        ::close(copyFd);
    }
    return false;
}

// shared: the copy may have the file's group and mode.
bool BackupCopy::makeIn(const QByteArray &folder, bool shared, int fd, const struct stat &file)
{
    QByteArray copy;
    const int copyFd = MarkedCopy::create(folder, m_path, MarkedCopy::UnfinishedMark, PrivateMode, &copy);
    if (copyFd < 0)
        return false;
    bool given = OpenFile::dropInheritedAcl(copyFd);
    if (shared) {
        struct stat st;
        const bool group = given && ::fstat(copyFd, &st) == 0
                           && (st.st_gid == file.st_gid || ::fchown(copyFd, uid_t(-1), file.st_gid) == 0);
        given = given && ::fchmod(copyFd, group ? (file.st_mode & 0777) | PrivateMode : PrivateMode) == 0;
    } else {
        given = given && ::fchmod(copyFd, PrivateMode) == 0;
    }
    // The copy takes the name of a whole one only once all of it is on the disk, and that
    // name is on the disk before the file changes.
    if (!given || !FileBytes::copyWhole(fd, copyFd, file.st_size) || ::fsync(copyFd) != 0
        || !MarkedCopy::rename(&copy, folder, m_path, m_mark) || !FileBytes::syncFolder(folder, copyFd)) {
        ::unlink(copy.constData());
        ::close(copyFd);
        return false;
    }
    m_copy = copy;
    m_fd = copyFd;
    return true;
}

bool BackupCopy::putBack(int fd) const
{
    return m_fd >= 0 && FileBytes::copyWhole(m_fd, fd, m_size) && ::ftruncate(fd, m_size) == 0 && ::fsync(fd) == 0;
}

void BackupCopy::discard()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no other instance takes it for a leftover.
    ::unlink(m_copy.constData());
    ::close(m_fd);
    m_fd = -1;
    if (m_underHome)
        removeEmptyFolders(folderOf(m_copy), applicationStateFolder());
}

void BackupCopy::removeUnfinished(const QByteArray &path)
{
    MarkedCopy::removeLeftovers(folderOf(path), path, MarkedCopy::UnfinishedMark);
    const QByteArray home = existingHomeFolderFor(path);
    if (home.isEmpty())
        return;
    MarkedCopy::removeLeftovers(home, path, MarkedCopy::UnfinishedMark);
    removeEmptyFolders(home, applicationStateFolder());
}

void BackupCopy::removeCopiesOf(const QByteArray &path, const QByteArray &identity)
{
    const QByteArray mark = backupMarkOf(identity);
    MarkedCopy::removeLeftovers(folderOf(path), mark);
    const QByteArray home = existingHomeFolderFor(path);
    if (home.isEmpty())
        return;
    MarkedCopy::removeLeftovers(home, mark);
    removeEmptyFolders(home, applicationStateFolder());
}

QList<QByteArray> BackupCopy::copiesOf(const QByteArray &path, const QByteArray &identity)
{
    const QByteArray mark = backupMarkOf(identity);
    QList<QByteArray> copies = MarkedCopy::find(folderOf(path), mark);
    const QByteArray home = existingHomeFolderFor(path);
    if (!home.isEmpty())
        copies += MarkedCopy::find(home, mark);
    return copies;
}

QByteArray BackupCopy::homeFolderFor(const QByteArray &path)
{
    const QByteArray state = applicationStateFolder();
    return state.isEmpty() ? state : state + "/backups" + folderOf(path);
}
