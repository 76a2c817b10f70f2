#pragma once
// The preferences file as the tests read it back: its lines, split at "\n".
#include "app/App.h"

#include <QFile>
#include <QStringList>
#include <optional>

// Every line of the file, the empty piece after the last line end included; nothing when
// the file is missing.
inline std::optional<QStringList> preferencesFileLines()
{
    QFile f(App()->PrefFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}
