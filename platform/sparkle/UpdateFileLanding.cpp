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

// Copies into a file that must not exist yet; false when it exists or the copy fails.
bool copyToNew(const QString &source, const QString &target, bool *exists, QString *error)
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

Landing landInFolder(const QString &source, const QString &folder, const QString &fileName)
{
    Landing landing;
    if (!QDir().mkpath(folder)) {
        landing.error = QStringLiteral("The folder %1 cannot be created.").arg(folder);
        return landing;
    }
    const QByteArray from = QFile::encodeName(source);
    for (int number = 0; number < MaxCandidates; ++number) {
        const QString target = QDir(folder).filePath(candidate(fileName, number));
        const QByteArray to = QFile::encodeName(target);
        // A hard link is taken only when the name is free, and atomically so.
        if (::link(from.constData(), to.constData()) == 0) {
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
        if (copyToNew(source, target, &exists, &error)) {
            QFile::remove(source);
            QFile::setPermissions(target, PlainFile);
            landing.path = target;
            return landing;
        }
        if (exists)
            continue;
        landing.error = QStringLiteral("The update could not be placed in %1: %2.").arg(folder, error);
        return landing;
    }
    landing.error = QStringLiteral("The folder %1 has no free name for the update.").arg(folder);
    return landing;
}

} // namespace SparkleFramework
