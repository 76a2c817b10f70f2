#pragma once
// The updater's event log: a plain window with one list that receives every line the
// updater logs, for the life of the process. Nothing shows it.
#include <QWidget>

class ListBox;

namespace Velantoris {
class WEventLog;
} // namespace Velantoris

// The single event-log window, created hidden on first use.
Velantoris::WEventLog *WEventLog();

namespace Velantoris {

class WEventLog : public QWidget {
    Q_OBJECT
public:
    ListBox *List() const { return m_List; }

    void CheckVersion();

private:
    WEventLog();
    friend Velantoris::WEventLog *::WEventLog();

    ListBox *m_List = nullptr;
};

} // namespace Velantoris
