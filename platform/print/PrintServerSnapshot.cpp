#include "platform/print/PrintServerSnapshot.h"

#include "platform/print/CupsLibrary.h"
#include "platform/print/CupsStandIns.h"
#include "platform/print/PrintJob.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/NestedWait.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <condition_variable>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

Q_LOGGING_CATEGORY(lcPrint, "velantoris.print")

namespace {

// What a dialog asks beyond the snapshot (the page description of another printer than the
// one in use) is waited for this long on the dialog's thread; then the dialog goes on
// without it.
constexpr auto kShortWait = std::chrono::milliseconds(40);

thread_local PrintServerSnapshot *t_inForce = nullptr;

// The queue's name without the instance ("queue/instance" names an instance of it).
QByteArray queueName(const QString &printer)
{
    return printer.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

// The printer's page description from the server; none when it has none. The library
// hands over a file of its own (or a link to the server's), which goes once read. Plain
// system calls: the thread may still be at it while the application ends.
std::optional<QByteArray> fetchPageDescription(const CupsLibrary &cups, const QByteArray &name)
{
    const char *path = cups.getPPD(name.constData());
    if (!path)
        return std::nullopt;
    const std::string file(path);
    std::optional<QByteArray> bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        QByteArray read;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            read.append(buffer, n);
        if (n == 0)
            bytes = std::move(read);
        ::close(fd);
    }
    ::unlink(file.c_str());
    return bytes;
}

// The same, asked on a thread of its own and waited for a short while; none as well when
// the server did not give it in time (the question then goes on alone, and its answer is
// thrown away).
std::optional<QByteArray> fetchPageDescriptionBriefly(const QByteArray &name)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool answered = false;
        std::optional<QByteArray> bytes;
    };
    auto shared = std::make_shared<Shared>();
    DetachedWork::start([shared, name] {
        const CupsLibrary &cups = *CupsLibrary::get();
        cups.refusePasswordsOnThisThread();
        std::optional<QByteArray> bytes = fetchPageDescription(cups, name);
        std::lock_guard lock(shared->mutex);
        shared->bytes = std::move(bytes);
        shared->answered = true;
        shared->ended.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    shared->ended.wait_for(lock, kShortWait, [&] { return shared->answered; });
    return shared->answered ? shared->bytes : std::nullopt;
}

} // namespace

PrintServerSnapshot::~PrintServerSnapshot()
{
    if (m_dests)
        CupsLibrary::get()->freeDests(m_count, m_dests);
}

std::shared_ptr<PrintServerSnapshot> PrintServerSnapshot::take(const QString &printer)
{
    std::shared_ptr<PrintServerSnapshot> snapshot(new PrintServerSnapshot);
    // Without the print library there is no printer: that is an answer too.
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups)
        return snapshot;
    cups->refusePasswordsOnThisThread();
    snapshot->m_count = cups->getDests(&snapshot->m_dests);
    QList<QByteArray> wanted{queueName(printer)};
    if (const cups_dest_t *fallback = snapshot->find(nullptr, nullptr))
        wanted.append(fallback->name);
    for (const QByteArray &name : std::as_const(wanted)) {
        if (!name.isEmpty() && snapshot->find(name.constData(), nullptr)
            && !snapshot->m_pageDescriptions.count(name))
            snapshot->m_pageDescriptions[name] = fetchPageDescription(*cups, name);
    }
    return snapshot;
}

std::shared_ptr<PrintServerSnapshot> PrintServerSnapshot::ask(const QString &printer, QDeadlineTimer deadline)
{
    // The answer is of no use where the print support's calls do not come to us: its dialog
    // would ask the server itself, on this thread, and wait for it.
    if (const QStringList unanswered = CupsStandIns::unansweredImports(); !unanswered.isEmpty()) {
        qCWarning(lcPrint, "the print support would wait for the print server itself: %s",
                  qPrintable(unanswered.join(QStringLiteral("; "))));
        return nullptr;
    }
    // Between the query's thread and this wait: the wait clears `loop` when it ends, under
    // the lock, so the thread never wakes a loop that is gone.
    struct Shared {
        std::mutex mutex;
        bool answered = false;
        std::shared_ptr<PrintServerSnapshot> answer;
        QEventLoop *loop = nullptr;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    shared->loop = &loop;
    // Detached: a thread stuck on a silent server must not hold up anything, nor the end of
    // the process. A thread of its own each time also means a connection of its own: the
    // library keeps one per thread, and a connection stuck on a silent server stays stuck.
    DetachedWork::start([shared, printer] {
        std::shared_ptr<PrintServerSnapshot> answer = take(printer);
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        shared->answered = true;
        if (shared->loop)
            QMetaObject::invokeMethod(shared->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool wait;
    {
        std::lock_guard lock(shared->mutex);
        wait = !shared->answered && !deadline.hasExpired();
    }
    if (wait) {
        limit.start(std::max<qint64>(0, deadline.remainingTime()));
        // A window's close or the Quit command may come in here: the quit handling abandons
        // the wait, and puts them off until Page Setup or Print is over.
        NestedWait::run(loop);
    }
    std::lock_guard lock(shared->mutex);
    shared->loop = nullptr;
    return shared->answer;
}

const cups_dest_t *PrintServerSnapshot::find(const char *name, const char *instance) const
{
    // No name: the default printer.
    const CupsLibrary *cups = CupsLibrary::get();
    return cups && m_count > 0 ? cups->getDest(name, instance, m_count, m_dests) : nullptr;
}

int PrintServerSnapshot::copyDests(cups_dest_t **dests) const
{
    const CupsLibrary *cups = CupsLibrary::get();
    cups_dest_t *copies = nullptr;
    int count = 0;
    for (int i = 0; i < m_count; ++i) {
        count = cups->copyDest(&m_dests[i], count, &copies);
        if (cups_dest_t *copy = cups->getDest(m_dests[i].name, m_dests[i].instance, count, copies))
            copy->is_default = m_dests[i].is_default;
    }
    *dests = copies;
    return count;
}

cups_dest_t *PrintServerSnapshot::copyDest(const char *name, const char *instance) const
{
    const cups_dest_t *dest = find(name, instance);
    if (!dest)
        return nullptr;
    cups_dest_t *copy = nullptr;
    if (CupsLibrary::get()->copyDest(const_cast<cups_dest_t *>(dest), 0, &copy) != 1)
        return nullptr;
    copy->is_default = dest->is_default;
    return copy;
}

const char *PrintServerSnapshot::pageDescriptionFile(const char *name)
{
    if (!name || !find(name, nullptr))
        return nullptr;
    const QByteArray queue(name);
    std::optional<QByteArray> bytes;
    bool known;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pageDescriptions.find(queue);
        known = it != m_pageDescriptions.end();
        if (known)
            bytes = it->second;
    }
    if (!known) {
        // Another printer chosen in the dialog: asked for now, briefly; a server that does
        // not give it at once is not asked again while this snapshot is in force.
        bytes = fetchPageDescriptionBriefly(queue);
        std::lock_guard lock(m_mutex);
        m_pageDescriptions[queue] = bytes;
    }
    if (!bytes)
        return nullptr;
    // A file of the caller's own, as the library would give: Qt removes it once read.
    QByteArray path = QFile::encodeName(QDir::tempPath()) + "/velantoris-ppd-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    const bool written = ::write(fd, bytes->constData(), size_t(bytes->size())) == bytes->size();
    ::close(fd);
    if (!written) {
        ::unlink(path.constData());
        return nullptr;
    }
    thread_local std::string file;
    file = path.toStdString();
    return file.c_str();
}

PrintServerSnapshot *PrintServerSnapshot::inForce()
{
    return t_inForce;
}

PrintServerSnapshot::InForce::InForce(std::shared_ptr<PrintServerSnapshot> snapshot)
    : m_snapshot(std::move(snapshot)), m_previous(t_inForce)
{
    t_inForce = m_snapshot.get();
}

PrintServerSnapshot::InForce::~InForce()
{
    t_inForce = m_previous;
}

bool PrintServerSnapshot::waitForJobs(QDeadlineTimer deadline)
{
    return PrintJob::waitForAll(deadline);
}

void PrintServerSnapshot::handedOver(std::shared_ptr<PrintJob> job)
{
    m_jobs.push_back(std::move(job));
}

const std::vector<std::shared_ptr<PrintJob>> &PrintServerSnapshot::jobs() const
{
    return m_jobs;
}
