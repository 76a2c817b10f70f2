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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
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

// Runs one save to its end: the error code it printed, or "<failed>" when it did not end.
inline QByteArray probeResult(const QStringList &arguments, const QString &user = QString(),
                              const QString &group = QStringLiteral("nogroup"),
                              const QProcessEnvironment &environment = QProcessEnvironment())
{
    QProcess probe;
    startProbe(probe, arguments, user, group, environment);
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "<failed>";
    return probe.readAllStandardOutput().trimmed();
}

// Waits, with a generous deadline, until the probe has said it stopped at its first write.
inline bool stoppedAtFirstWrite(QProcess &probe)
{
    const QDeadlineTimer deadline(60000);
    QByteArray said;
    while (!said.contains("stopped\n")) {
        if (deadline.hasExpired() || probe.state() == QProcess::NotRunning)
            return false;
        probe.waitForReadyRead(100);
        said += probe.readAllStandardOutput();
    }
    return true;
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

// An ext2 file system (which cannot reserve room: no fallocate) of the given size and block
// size, in an image file, loop-mounted at mountPoint() while the object lives. Root only.
class Ext2Image {
public:
    Ext2Image(const QString &folder, qint64 bytes, int blockSize, const QStringList &mkfsOptions = {})
        : m_image(folder + QStringLiteral("/ext2.img")), m_mountPoint(folder + QStringLiteral("/mounted"))
    {
        QFile f(m_image);
        if (!QDir().mkdir(m_mountPoint) || !f.open(QIODevice::WriteOnly) || !f.resize(bytes))
            return;
        f.close();
        if (!run(QStringLiteral("mkfs.ext2"), QStringList{QStringLiteral("-q"), QStringLiteral("-F"),
                                                          QStringLiteral("-b"), QString::number(blockSize)}
                                                  + mkfsOptions + QStringList{m_image}))
            return;
        m_mounted = run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, m_mountPoint});
    }
    ~Ext2Image()
    {
        if (m_mounted && !run(QStringLiteral("umount"), {m_mountPoint}))
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    Ext2Image(const Ext2Image &) = delete;
    Ext2Image &operator=(const Ext2Image &) = delete;

    bool mounted() const { return m_mounted; }
    QString mountPoint() const { return m_mountPoint; }

private:
    QString m_image;
    QString m_mountPoint;
    bool m_mounted = false;
};

} // namespace SaveProbeRun
