/*
 * Reports the update framework's events as text lines. Each handler turns one event into one or
 * more lines, and log sends every line two ways: escaped to the lcUpdate category and unchanged as
 * a new row of the event-log window's list. The handlers only write; nothing here changes the
 * course of the update.
 */
#include "update/TSUUpdater.h"

#include "platform/system/Exceptions.h"
#include "platform/widgets/ListBox.h"
#include "update/UpdateGlobals.h"
#include "update/WEventLog.h"

// Info messages and above are enabled for this category by default, so every line log writes is
// emitted.
Q_LOGGING_CATEGORY(lcUpdate, "velantoris.update", QtInfoMsg)

void TSUUpdater::CheckVersion()
{
    UpdateGlobals::CheckComponentVersion(QStringLiteral("TSUUpdater"), QStringLiteral("2.0.0"),
                                         QStringLiteral("2.0.0"));
}

QString TSUUpdater::EscapedForLog(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (const QChar ch : line) {
        const char16_t u = ch.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

void TSUUpdater::Event_didFindValidUpdate(const SUAppcastItemMBS &item)
{
    log(QStringLiteral("didFindValidUpdate"));
    log(QStringLiteral("Title: ") + item.title());
    log(QStringLiteral("Version: ") + item.displayVersionString());
    log(QStringLiteral("DSA Signature: ") + item.DSASignature());
}

void TSUUpdater::Event_didFinishLoadingAppcast(const SUAppcastMBS &)
{
    log(QStringLiteral("didFinishLoadingAppcast"));
}

void TSUUpdater::Event_updaterDidNotFindUpdate()
{
    log(QStringLiteral("updaterDidNotFindUpdate"));
}

void TSUUpdater::Event_willInstallUpdate(const SUAppcastItemMBS &)
{
    log(QStringLiteral("willInstallUpdate"));
}

void TSUUpdater::log(const QString &line)
{
    qCInfo(lcUpdate).noquote() << EscapedForLog(line);
    // The list gets the raw line, since it is a widget row and not a line-based log.
    notNil(notNil(::WEventLog())->List())->AddRow(line);
}
