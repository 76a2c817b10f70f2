#include "UpdateFileLanding.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace SparkleFramework {

namespace {

constexpr int MaxCandidates = 1000;
constexpr qsizetype MaxNameLength = 200;

const QFileDevice::Permissions PlainFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString candidate(const QString &fileName, int number)
{
    if (number == 0)
        return fileName;
    const QString suffix = QMimeDatabase().suffixForFileName(fileName);
    QString base = fileName;
    QString extension;
    if (!suffix.isEmpty() && fileName.size() > suffix.size() + 1) {
        base = fileName.left(fileName.size() - suffix.size() - 1);
        extension = QLatin1Char('.') + fileName.right(suffix.size());
    } else if (const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.')); dot > 0) {
        base = fileName.left(dot);
        extension = fileName.mid(dot);
    }
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(extension);
}

const QString CancelledError = QStringLiteral("The update was cancelled.");

// Copies source into a hidden file of its own in folder, so that a copy cut short (the
// process ended meanwhile) never stands under the update's name; the copy gets the update's
// name only once it is whole. Null, with the reason in *error, when the copy fails or is cancelled (then
// nothing is left of it).
std::unique_ptr<QTemporaryFile> copyIntoFolder(const QString &source, const QString &folder, const QString &fileName,
                                               LandingControl *control, QString *error)
{
    QFile in(source);
    auto out = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QLatin1Char('.') + fileName
                                                                      + QStringLiteral(".XXXXXX")));
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return nullptr;
    }
    if (!out->open()) {
        *error = out->errorString();
        return nullptr;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (control && control->isCancelled()) {
            *error = CancelledError;
            return nullptr;
        }
        if (out->write(block) != block.size()) {
            *error = out->errorString();
            return nullptr;
        }
    }
    if (in.error() != QFileDevice::NoError || !out->flush()) {
        *error = in.error() != QFileDevice::NoError ? in.errorString() : out->errorString();
        return nullptr;
    }
    // Qt makes the copy without a name where the system can (O_TMPFILE), so that a copy cut
    // short leaves nothing behind; asked for its name, it takes its hidden one, now whole.
    if (out->fileName().isEmpty()) {
        *error = out->errorString();
        return nullptr;
    }
    out->close();
    return out;
}

// Gives the file at from the name to, only when that name is free, atomically: 0, or the
// error number (EEXIST when the name is taken).
int nameIfFree(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system that cannot rename without replacing can link.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

QString safeFileName(const QString &urlFileName, const QString &fallback)
{
    QString name;
    for (const QChar c : urlFileName) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        name.append(c);
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > MaxNameLength)
        name = name.right(MaxNameLength);
    return name.isEmpty() ? fallback : name;
}

void LandingControl::cancel()
{
    const QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    if (!m_kept.isEmpty())
        QFile::remove(m_kept);
    m_kept.clear();
}

bool LandingControl::isCancelled() const
{
    const QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

bool LandingControl::keep(const QString &path)
{
    const QMutexLocker lock(&m_mutex);
    if (m_cancelled)
        return false;
    m_kept = path;
    return true;
}

Landing landInFolder(const QString &source, const QString &folder, const QString &fileName,
                     LandingControl *control)
{
    Landing landing;
    const auto cancelled = [&landing] {
        landing.error = CancelledError;
        landing.cancelled = true;
        return landing;
    };
    // The name, once taken, stays only when nobody cancelled meanwhile.
    const auto kept = [control](const QString &target) {
        if (!control || control->keep(target))
            return true;
        QFile::remove(target);
        return false;
    };
    if (!QDir().mkpath(folder)) {
        landing.error = QStringLiteral("The folder %1 cannot be created.").arg(folder);
        return landing;
    }
    // The downloaded file itself where the folder is on its file system (a hard link is
    // taken only when the name is free, and atomically so); else a whole copy of it.
    QByteArray from = QFile::encodeName(source);
    std::unique_ptr<QTemporaryFile> copy;
    for (int number = 0; number < MaxCandidates;) {
        if (control && control->isCancelled())
            return cancelled();
        const QString target = QDir(folder).filePath(candidate(fileName, number));
        const QByteArray to = QFile::encodeName(target);
        const int error = copy ? nameIfFree(from, to) : (::link(from.constData(), to.constData()) == 0 ? 0 : errno);
        if (error == 0) {
            if (!kept(target))
                return cancelled();
            QFile::remove(source);
            QFile::setPermissions(target, PlainFile);
            landing.path = target;
            return landing;
        }
        if (error == EEXIST) {
            ++number;
            continue;
        }
        if (copy) {
            landing.error = QStringLiteral("The update could not be placed in %1: %2.")
                                .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
            return landing;
        }
        // Another file system, or one without links: a copy, named as the file would be.
        QString reason;
        copy = copyIntoFolder(source, folder, fileName, control, &reason);
        if (!copy) {
            if (control && control->isCancelled())
                return cancelled();
            landing.error = QStringLiteral("The update could not be placed in %1: %2.").arg(folder, reason);
            return landing;
        }
        from = QFile::encodeName(copy->fileName());
    }
    landing.error = QStringLiteral("The folder %1 has no free name for the update.").arg(folder);
    return landing;
}

} // namespace SparkleFramework
