#pragma once
// What the print server said a moment ago to the questions that Qt's print dialogs ask it:
// its printers with their settings, which one is the default, and the page description of
// the printer in use.
//
// Qt's page-setup and print dialogs, and its printer while it prints, ask the print server
// through the print library on the thread that shows them, and the library waits a minute
// for each answer: a server that takes the connection and stops answering (a stopped or
// hung scheduler, a host gone from the network) would hold the window for minutes. So the
// server is asked afresh on a thread of its own, with a bound on the wait (ask()), and while
// the answer is in force on a thread (InForce), the print library's functions that Qt's
// print support calls on that thread answer from it instead of the server: a printer's
// settings, its page description, and a document handed over for printing, which goes to
// the server on a thread of its own (PrintJob). The program defines those functions itself
// (CupsStandIns.h) and exports them, so that the loader binds Qt's calls to them before the
// library's; on any other thread, or with no answer in force, they pass each call on to the
// library unchanged.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class PrintJob;
struct cups_dest_s;

Q_DECLARE_LOGGING_CATEGORY(lcPrint)

class PrintServerSnapshot {
public:
    // Asks the print server afresh on a thread of its own and waits for its answer until
    // the deadline, the event loop running meanwhile but holding the user's input back (so
    // that no command starts again underneath); null when the server did not answer in
    // time, or when Qt's print support would not be answered from it (its calls of the
    // server do not come to this program: CupsStandIns::unansweredImports()). printer: the
    // printer whose page description is taken along (besides the default's); empty for the
    // default alone. A server that does not answer leaves its thread to end on its own;
    // nothing waits for it.
    static std::shared_ptr<PrintServerSnapshot> ask(const QString &printer, QDeadlineTimer deadline);

    // The question of ask() on the calling thread, waiting as long as the print library
    // does: only for a thread of its own. It touches nothing of Qt's but values of its own,
    // so that it may go on while the application ends.
    static std::shared_ptr<PrintServerSnapshot> take(const QString &printer);

    ~PrintServerSnapshot();
    PrintServerSnapshot(const PrintServerSnapshot &) = delete;
    PrintServerSnapshot &operator=(const PrintServerSnapshot &) = delete;

    // While one lives, the print library's calls that Qt's print support makes on this
    // thread are answered from the snapshot.
    class InForce {
    public:
        explicit InForce(std::shared_ptr<PrintServerSnapshot> snapshot);
        ~InForce();
        InForce(const InForce &) = delete;
        InForce &operator=(const InForce &) = delete;

    private:
        std::shared_ptr<PrintServerSnapshot> m_snapshot;
        PrintServerSnapshot *m_previous;
    };

    // Waits until the documents handed over for printing have reached the server, or the
    // deadline; true when none is left on its way.
    static bool waitForJobs(QDeadlineTimer deadline);

    // The documents handed over for printing while this snapshot was in force.
    void handedOver(std::shared_ptr<PrintJob> job);
    const std::vector<std::shared_ptr<PrintJob>> &jobs() const;

    // What the print library's functions answer, on the thread where a snapshot is in force
    // (their own copies, which the caller frees as the library's).
    int copyDests(cups_dest_s **dests) const;
    cups_dest_s *copyDest(const char *name, const char *instance) const;
    // A file of the printer's page description, which the caller removes; null when the
    // printer has none, or the server did not give it in time.
    const char *pageDescriptionFile(const char *name);

    static PrintServerSnapshot *inForce();

private:
    PrintServerSnapshot() = default;
    const cups_dest_s *find(const char *name, const char *instance) const;

    cups_dest_s *m_dests = nullptr;
    int m_count = 0;
    std::mutex m_mutex;
    // Each printer's page description, or none; a printer missing here is asked for when
    // a dialog wants it.
    std::map<QByteArray, std::optional<QByteArray>> m_pageDescriptions;
    std::vector<std::shared_ptr<PrintJob>> m_jobs; // only on the thread where it is in force
};
