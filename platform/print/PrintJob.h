#pragma once
// A document handed to the print server on a thread of its own, so that a server that takes
// its time (or never answers) holds no window; what the server answered is told afterwards.
//
// The document is read through a descriptor the job holds, never through a copy under a name
// of its own: whoever handed the file over may remove it at once, a name taken by another
// user's file cannot stop the job, and a job still on its way when the process ends leaves
// nothing behind.
#include <QByteArray>
#include <QDeadlineTimer>

#include <functional>
#include <memory>

class QObject;
struct cups_option_s;

class PrintJob : public std::enable_shared_from_this<PrintJob> {
public:
    // Takes hold of the file and starts sending it to the printer (a queue of the print
    // server) under the title; returns at once. A file that cannot be held makes a job that
    // is refused at once.
    static std::shared_ptr<PrintJob> send(const char *printer, const char *file, const char *title, int count,
                                          const cups_option_s *options);

    // The job was refused: at once (its file could not be held), or by the server already.
    bool refused() const;

    // Calls `report` on the context's thread, once, when the server refused the job or could
    // not be reached (at once when it did already). Nothing is reported once the application
    // object is gone.
    void whenRefused(QObject *context, std::function<void()> report);

    // Waits until every job has been answered, or the deadline; true when none is left on
    // its way.
    static bool waitForAll(QDeadlineTimer deadline);

    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

private:
    PrintJob() = default;
    // The thread's end: the server's answer (accepted or not, and why not).
    void answered(bool accepted, const QByteArray &why);
    // Hands the report to its context's thread, once; under the jobs' common lock.
    void reportLocked();

    // Under the jobs' common lock.
    bool m_answered = false;
    bool m_accepted = false;
    QByteArray m_why;
    QObject *m_context = nullptr;
    std::function<void()> m_report;
};
