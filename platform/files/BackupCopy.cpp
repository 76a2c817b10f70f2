#include "platform/files/BackupCopy.h"

#include "platform/files/FileBytes.h"
#include "platform/files/MarkedCopy.h"
#include "platform/files/NativePath.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

using NativePath::folderOf;
using NativePath::joined;

namespace {
const QByteArray BackupMark(".velantoris-backup.");
// The permissions of a copy that only its maker may read.
constexpr mode_t PrivateMode = 0600;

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
} // namespace

BackupCopy::BackupCopy(const QByteArray &path, int fd, const struct stat &file, const QByteArray &old)
    : m_path(path)
{
    // The file's group class is what its mode says only without an ACL: with one, its own
    // group may have less than the mode's group bits (the ACL's mask) give.
    const bool ownAcl = ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
    if (makeIn(folderOf(path), !ownAcl, file, old))
        return;
    const QByteArray home = homeFolderFor(path);
    if (home.isEmpty())
        return;
    QList<QByteArray> made;
    m_underHome = makeFolders(home, &made) && makeIn(home, false, file, old);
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

// shared: the copy may have the file's group and mode.
bool BackupCopy::makeIn(const QByteArray &folder, bool shared, const struct stat &file, const QByteArray &old)
{
    QByteArray copy;
    const int fd = MarkedCopy::create(folder, m_path, BackupMark, PrivateMode, &copy);
    if (fd < 0)
        return false;
    // A default ACL of the folder would let in the users it names: the copy has no ACL.
    bool given = ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA || errno == ENOTSUP;
    if (shared) {
        struct stat st;
        const bool group = given && ::fstat(fd, &st) == 0
                           && (st.st_gid == file.st_gid || ::fchown(fd, uid_t(-1), file.st_gid) == 0);
        given = given && ::fchmod(fd, group ? (file.st_mode & 0777) | PrivateMode : PrivateMode) == 0;
    } else {
        given = given && ::fchmod(fd, PrivateMode) == 0;
    }
    if (!given || !FileBytes::writeWhole(fd, old) || ::fsync(fd) != 0 || !FileBytes::syncFolder(folder, fd)) {
        ::unlink(copy.constData());
        ::close(fd);
        return false;
    }
    m_copy = copy;
    m_fd = fd;
    return true;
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

void BackupCopy::removeLeftovers(const QByteArray &path)
{
    MarkedCopy::removeLeftovers(folderOf(path), path, BackupMark);
    const QByteArray home = homeFolderFor(path);
    if (home.isEmpty() || ::access(home.constData(), F_OK) != 0)
        return;
    MarkedCopy::removeLeftovers(home, path, BackupMark);
    removeEmptyFolders(home, applicationStateFolder());
}

QByteArray BackupCopy::homeFolderFor(const QByteArray &path)
{
    const QByteArray state = applicationStateFolder();
    return state.isEmpty() ? state : state + "/backups" + folderOf(path);
}
