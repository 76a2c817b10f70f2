#pragma once
// The application's updater: it asks the update framework for checks and records what the
// framework reports. Every line goes to the system debug log and to the list of the hidden
// event-log window; the handlers decide nothing about the update.
#include "platform/updater/SUUpdaterMBS.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

class TSUUpdater : public SUUpdaterMBS {
    Q_OBJECT
public:
    TSUUpdater() = default;

    void CheckVersion();

    // A line as the system debug log receives it: line breaks and other control characters
    // escaped, so that a feed's text cannot forge or break log lines.
    static QString EscapedForLog(const QString &line);

protected:
    void Event_didFindValidUpdate(const SUAppcastItemMBS &item) override;
    void Event_didFinishLoadingAppcast(const SUAppcastMBS &appcast) override;
    void Event_updaterDidNotFindUpdate() override;
    void Event_willInstallUpdate(const SUAppcastItemMBS &item) override;

private:
    void log(const QString &line);
};
