#pragma once
// Asks the test sound server through pactl, as a person checking it would.
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QString pactl(const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    const bool finished = p.waitForFinished(10000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The percentages of every channel of the default sink.
inline QList<int> defaultSinkPercents()
{
    const QString out = pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
    QList<int> percents;
    static const QRegularExpression re(QStringLiteral("(\\d+)%"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        percents << it.next().captured(1).toInt();
    return percents;
}

// The state of the test server's null output "ci_null" as the server tells it: "RUNNING",
// "IDLE", "SUSPENDED" ("none" without it).
inline QString outputState()
{
    for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() >= 5 && fields.at(1) == u"ci_null")
            return fields.at(4);
    }
    return QStringLiteral("none");
}
