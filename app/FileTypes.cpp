#include "app/FileTypes.h"

QString FileType::filter() const
{
    QStringList patterns;
    for (const QString &ext : Extensions)
        patterns << QLatin1Char('*') + ext;
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace {
FileType typeFrom(const char *name, const char *extensions)
{
    return FileType{QString::fromLatin1(name),
                    QString::fromLatin1(extensions).split(QLatin1Char(';'), Qt::SkipEmptyParts)};
}
} // namespace

namespace MyTextFiles {
const FileType &Text()
{
    static const FileType type = typeFrom(
        "text/plain", ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt");
    return type;
}
} // namespace MyTextFiles
