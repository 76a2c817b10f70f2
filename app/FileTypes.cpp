/*
 * Builds the file types the dialogs filter on: typeFrom splits a semicolon list of extensions,
 * dropping empty entries, and each accessor builds its type once, on its first call, and returns
 * that same object after that.
 */
#include "app/FileTypes.h"

QString FileType::filter() const
{
    QStringList patterns;
    // Each extension already holds its dot, so ".txt" becomes "*.txt".
    for (const QString &ext : Extensions)
        patterns << QLatin1Char('*') + ext;
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace {
FileType typeFrom(const char *name, const char *extensions, const char *macType, const char *creator)
{
    return FileType{QString::fromLatin1(name),
                    QString::fromLatin1(extensions).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                    QString::fromLatin1(macType), QString::fromLatin1(creator)};
}
} // namespace

namespace MyTextFiles {
const FileType &Text()
{
    static const FileType type = typeFrom(
        "text/plain", ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt",
        "TEXT", "????");
    return type;
}
} // namespace MyTextFiles

namespace MyFiles {
const FileType &MyBinFiles()
{
    static const FileType type = typeFrom("MyBinFiles", ".bef;.ref", "GREB", "GREB");
    return type;
}
} // namespace MyFiles
