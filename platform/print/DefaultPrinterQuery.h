#pragma once
// A printer object for the default queue, made once the print server has answered. Making
// one asks the server for its queues, which may take minutes (a server host that is down)
// or never end (a server that accepts the connection and never answers), so the GUI thread
// never waits for it: the server is asked on a thread of its own (a PrintServerSnapshot
// taken there), and the printer is made on the GUI thread from that answer, once it came.
// The thread touches nothing of Qt's but plain values of its own, so a question still
// waiting when the application ends needs no waiting for (a DetachedWork): it ends on its
// own, or with the process, and its answer is thrown away.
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
