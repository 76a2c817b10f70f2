#pragma once
// What the tests of saves share: files read and written by the test itself, a save made by
// SaveProbe in a process of its own (as another user, stopped in the middle, or with a
// library put before the C library's), commands run as root, and a small ext2 image
// mounted for the test.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace SaveProbeRun {

inline QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

inline QStringList entriesOf(const QString &folder)
{
    return sorted(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// The whole backup copies made of a file while it was named name, in folder:
// ".NAME.velantoris-backup.DEVICE-INODE-" what tells the file apart over time (its birth time
// "b", generation "g", or size and start "s", in hexadecimal), "." and six letters.
inline QStringList backupsIn(const QString &folder, const QString &name)
{
    const QRegularExpression form(QStringLiteral("^\\.") + QRegularExpression::escape(name)
                                  + QStringLiteral("\\.velantoris-backup\\.[0-9a-f]+-[0-9a-f]+-[bgs][0-9a-f-]+\\.[A-Za-z]{6}$"));
    QStringList found;
    for (const QString &entry : entriesOf(folder)) {
        if (form.match(entry).hasMatch())
            found << folder + u'/' + entry;
    }
    return found;
}

// Everything in folder that a save makes for a while: whole and unfinished copies.
inline QStringList saveCopiesIn(const QString &folder)
{
    QStringList found;
    for (const QString &entry : entriesOf(folder)) {
        if (entry.contains(QStringLiteral(".velantoris-backup.")) || entry.contains(QStringLiteral(".velantoris-save.")))
            found << folder + u'/' + entry;
    }
    return found;
}

// Makes the folder the owner's, with the way through it open to everybody (0711): another
// user saving below it reaches their own files, and sees nothing else of it.
inline bool letOthersThrough(const QString &folder)
{
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ExeOther);
}

inline std::optional<struct stat> statOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// The text SaveProbe writes for a size.
inline QByteArray probeText(qsizetype size)
{
    return QByteArray("the new text\n").repeated(size / 13 + 1).left(size);
}

// A save in a process of its own (SaveProbe), run as the given arguments say: as user and
// group when a user is named (through setpriv, without supplementary groups), with the
// variables of environment added.
inline void startProbe(QProcess &probe, const QStringList &arguments, const QString &user = QString(),
                       const QString &group = QStringLiteral("nogroup"),
                       const QProcessEnvironment &environment = QProcessEnvironment())
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/SaveProbe");
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!environment.isEmpty()) {
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        all.insert(environment);
        probe.setProcessEnvironment(all);
    }
    if (!user.isEmpty())
        probe.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + group,
                                QStringLiteral("--clear-groups"), program}
                        + arguments);
    else
        probe.start(program, arguments);
}

// The environment of a save by SaveProbe: its state folder (XDG_STATE_HOME), and SaveFaultShim
// put before the C library's; with a fault ("kill", "enospc", "full"), that fault at the
// byte at of writes to file.
inline QProcessEnvironment faultEnvironment(const QString &state, const QString &fault = QString(),
                                            const QString &file = QString(), qint64 at = 0)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       QCoreApplication::applicationDirPath() + QStringLiteral("/libSaveFaultShim.so"));
    if (!fault.isEmpty()) {
        environment.insert(QStringLiteral("SAVE_FAULT"), fault);
        environment.insert(QStringLiteral("SAVE_FAULT_FILE"), file);
        environment.insert(QStringLiteral("SAVE_FAULT_AT"), QString::number(at));
    }
    return environment;
}

// Waits, with a generous deadline, until the process has written the line said.
inline bool saidLine(QProcess &probe, const QByteArray &line)
{
    const QDeadlineTimer deadline(60000);
    QByteArray said;
    while (!said.contains(line + '\n')) {
        if (deadline.hasExpired() || probe.state() == QProcess::NotRunning)
            return false;
        probe.waitForReadyRead(100);
        said += probe.readAllStandardOutput();
    }
    return true;
}

// The result a probe printed once it ends: its error code, "<killed>" when a signal ended
// it, "<failed>" when it did not end or failed otherwise.
inline QByteArray resultOf(QProcess &probe)
{
    if (!probe.waitForFinished(120000))
        return "<failed>";
    if (probe.exitStatus() != QProcess::NormalExit)
        return "<killed>";
    if (probe.exitCode() != 0)
        return "<failed>";
    return probe.readAllStandardOutput().trimmed();
}

// A document's old text of a size, told apart from probeText's.
inline QByteArray oldText(qsizetype size)
{
    return QByteArray("the old text\n").repeated(size / 13 + 1).left(size);
}

// Runs one save to its end: the error code it printed, or what resultOf says instead.
inline QByteArray probeResult(const QStringList &arguments, const QString &user = QString(),
                              const QString &group = QStringLiteral("nogroup"),
                              const QProcessEnvironment &environment = QProcessEnvironment())
{
    QProcess probe;
    startProbe(probe, arguments, user, group, environment);
    return resultOf(probe);
}

// Waits, with a generous deadline, until the probe has said it stopped at its first write.
inline bool stoppedAtFirstWrite(QProcess &probe)
{
    return saidLine(probe, "stopped");
}

inline void killProbe(QProcess &probe)
{
    if (probe.state() != QProcess::NotRunning) {
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
    }
}

// Runs a command, true when it ends with 0; its output goes to the test's log.
inline bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QByteArray said = p.readAll();
    if (output)
        *output = said;
    if (!ok)
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << said;
    return ok;
}

// The ACL of a file as getfacl says it, without its header.
inline QByteArray aclOf(const QString &path)
{
    QByteArray said;
    run(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), QStringLiteral("--absolute-names"), path}, &said);
    return said;
}

// The free space of the file system at folder that a user may take, in bytes, once what
// was written is on the disk.
inline qint64 freeSpaceOf(const QString &folder)
{
    struct statvfs fs;
    if (!run(QStringLiteral("sync"), {QStringLiteral("-f"), folder})
        || ::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// Fills the file system at folder, with a file "filler" of root's, until about `bytes` are
// free.
inline bool leaveFree(const QString &folder, qint64 bytes)
{
    const qint64 take = freeSpaceOf(folder) - bytes;
    QFile filler(folder + QStringLiteral("/filler"));
    if (take < 0 || !filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(1024 * 1024, 'f');
    for (qint64 done = 0; done < take; done += chunk.size()) {
        const QByteArray part = chunk.left(qsizetype(std::min<qint64>(chunk.size(), take - done)));
        if (filler.write(part) != part.size())
            return false;
    }
    filler.close();
    return run(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
}

// An image file loop-mounted at a mount point while the object lives (with mount's options,
// "loop" among them). Root only.
class LoopMount {
public:
    LoopMount(const QString &image, const QString &mountPoint, const QString &options = QStringLiteral("loop"))
        : m_mountPoint(mountPoint)
    {
        if (QDir().mkpath(mountPoint))
            m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-o"), options, image, mountPoint});
    }
    ~LoopMount()
    {
        if (m_mounted && !run(QStringLiteral("umount"), {m_mountPoint}))
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    LoopMount(const LoopMount &) = delete;
    LoopMount &operator=(const LoopMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString mountPoint() const { return m_mountPoint; }

private:
    QString m_mountPoint;
    bool m_mounted = false;
};

// A file system of a kind (ext2, ext4, xfs or btrfs: the command mkfs.KIND makes it) of the given
// size, in an image file in folder, loop-mounted at mountPoint() while the object lives.
// Root only.
class FileSystemImage {
public:
    FileSystemImage(const QString &folder, const QString &kind, qint64 bytes, const QStringList &mkfsOptions = {})
        : m_image(folder + u'/' + kind + QStringLiteral(".img"))
    {
        QFile f(m_image);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(bytes))
            return;
        f.close();
        const QString force = kind == QStringLiteral("btrfs") || kind == QStringLiteral("xfs") ? QStringLiteral("-f")
                                                                                           : QStringLiteral("-F");
        if (run(QStringLiteral("mkfs.") + kind,
                QStringList{QStringLiteral("-q"), force} + mkfsOptions + QStringList{m_image}))
            m_mount.emplace(m_image, folder + u'/' + kind + QStringLiteral("-mounted"));
    }

    bool mounted() const { return m_mount && m_mount->mounted(); }
    QString mountPoint() const { return m_mount ? m_mount->mountPoint() : QString(); }
    QString image() const { return m_image; }

private:
    QString m_image;
    std::optional<LoopMount> m_mount;
};

// An ext2 file system (which cannot reserve room: no fallocate) with the given block size.
class Ext2Image : public FileSystemImage {
public:
    Ext2Image(const QString &folder, qint64 bytes, int blockSize, const QStringList &mkfsOptions = {})
        : FileSystemImage(folder, QStringLiteral("ext2"), bytes,
                          QStringList{QStringLiteral("-b"), QString::number(blockSize)} + mkfsOptions)
    {
    }
};

// The folder a test saves in: a file system image of that kind, 48 MB, made in folder and
// mounted in *image, or, for no kind, a plain folder in folder. Empty when it cannot be made.
inline QString folderOfKind(const QString &folder, const QString &kind, const QStringList &mkfsOptions,
                            std::optional<FileSystemImage> &image)
{
    if (kind.isEmpty()) {
        const QString plain = folder + QStringLiteral("/plain");
        return QDir().mkdir(plain) ? plain : QString();
    }
    image.emplace(folder, kind, 48 * 1024 * 1024, mkfsOptions);
    return image->mounted() ? image->mountPoint() : QString();
}

} // namespace SaveProbeRun
