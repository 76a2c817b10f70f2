#include "UpdateFileLanding.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>

#include <cerrno>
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

// Copies into a file that must not exist yet; false when it exists, the copy fails or it is
// cancelled (then nothing is left of the copy).
bool copyToNew(const QString &source, const QString &target, LandingControl *control, bool *exists,
               QString *error)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *exists = QFileInfo::exists(target);
        *error = out.errorString();
        return false;
    }
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (control && control->isCancelled()) {
            *error = CancelledError;
            out.remove();
            return false;
        }
        if (out.write(block) != block.size()) {
            *error = out.errorString();
            out.remove();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *error = in.error() != QFileDevice::NoError ? in.errorString() : out.errorString();
        out.remove();
        return false;
    }
    return true;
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
    const QByteArray from = QFile::encodeName(source);
    for (int number = 0; number < MaxCandidates; ++number) {
        if (control && control->isCancelled())
            return cancelled();
        const QString target = QDir(folder).filePath(candidate(fileName, number));
        const QByteArray to = QFile::encodeName(target);
        // A hard link is taken only when the name is free, and atomically so.
        if (::link(from.constData(), to.constData()) == 0) {
            if (!kept(target))
                return cancelled();
            QFile::remove(source);
            QFile::setPermissions(target, PlainFile);
            landing.path = target;
            return landing;
        }
        if (errno == EEXIST)
            continue;
        // Another file system, or one without links: copy into a new file instead.
        bool exists = false;
        QString error;
        if (copyToNew(source, target, control, &exists, &error)) {
            if (!kept(target))
                return cancelled();
            QFile::remove(source);
            QFile::setPermissions(target, PlainFile);
            landing.path = target;
            return landing;
        }
        if (exists)
            continue;
        if (control && control->isCancelled())
            return cancelled();
        landing.error = QStringLiteral("The update could not be placed in %1: %2.").arg(folder, error);
        return landing;
    }
    landing.error = QStringLiteral("The folder %1 has no free name for the update.").arg(folder);
    return landing;
}

} // namespace SparkleFramework
