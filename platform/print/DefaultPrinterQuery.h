#pragma once
// A printer object for the default queue, made on a thread of its own. Making one asks the
// print server for its queues, which may take minutes (a server host that is down) or never
// end (a server that accepts the connection and never answers), so the GUI thread never
// makes one itself: it starts a query, goes on, and takes the printer once the server
// answered. A query still waiting when its object goes away is left to end on its own; its
// printer is then thrown away.
#include <QDeadlineTimer>
#include <QObject>
#include <memory>

class QPrinter;

class DefaultPrinterQuery : public QObject {
    Q_OBJECT
public:
    explicit DefaultPrinterQuery(QObject *parent = nullptr);
    ~DefaultPrinterQuery() override;

    // Starts making a printer, unless one is on its way or made and not yet taken.
    void start();
    // A printer is on its way: the server has not answered yet.
    bool isWaiting() const;
    // Waits for the printer until the deadline, the event loop running meanwhile but
    // holding the user's input back (so that no command starts again underneath); true
    // when the printer is made. Starts the query when none is on its way.
    bool waitForPrinter(QDeadlineTimer deadline);
    // The printer made, handed over once; null while none is made.
    std::unique_ptr<QPrinter> takePrinter();

Q_SIGNALS:
    // The printer is made and waiting to be taken.
    void printerMade();

private:
    struct Shared;
    void receive();

    std::shared_ptr<Shared> m_shared; // what the thread of the query in progress sees
    std::unique_ptr<QPrinter> m_printer;
};
