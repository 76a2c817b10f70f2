#include "platform/print/PrintJob.h"

#include "platform/print/CupsLibrary.h"
#include "platform/print/PrintServerSnapshot.h"
#include "platform/system/DetachedWork.h"

#include <QCoreApplication>
#include <QObject>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The jobs on their way, and whether their reports may still be delivered. Never destroyed:
// a job still on its way when the process ends must not find it gone.
struct Jobs {
    std::mutex mutex;
    std::condition_variable ended;
    int onTheirWay = 0;
    // The application object the reports go through; none once it is going away.
    const QCoreApplication *reportingFor = nullptr;
};

Jobs &jobs()
{
    static Jobs *const j = new Jobs;
    return *j;
}

void stopReporting()
{
    std::lock_guard lock(jobs().mutex);
    jobs().reportingFor = nullptr;
}

} // namespace

std::shared_ptr<PrintJob> PrintJob::send(const char *printer, const char *file, const char *title, int count,
                                         const cups_option_s *options)
{
    std::shared_ptr<PrintJob> job(new PrintJob);
    const CupsLibrary *cups = CupsLibrary::get();
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    // The library reads the document by a name: the descriptor's own, which stays valid once
    // the file's name is gone.
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(fd);
    if (!cups || fd < 0 || ::access(held.constData(), R_OK) != 0) {
        if (fd >= 0)
            ::close(fd);
        std::lock_guard lock(jobs().mutex);
        job->m_answered = true;
        job->m_why = "the document to print could not be read";
        return job;
    }
    std::vector<std::pair<QByteArray, QByteArray>> copied;
    for (int i = 0; i < count; ++i)
        copied.emplace_back(options[i].name, options[i].value);
    {
        std::lock_guard lock(jobs().mutex);
        ++jobs().onTheirWay;
    }
    try {
        DetachedWork::start([job, cups, fd, held, printer = QByteArray(printer), title = QByteArray(title), copied] {
            cups->refusePasswordsOnThisThread();
            std::vector<cups_option_t> list;
            for (const auto &[option, value] : copied)
                list.push_back({const_cast<char *>(option.constData()), const_cast<char *>(value.constData())});
            const int id = cups->printFile(printer.constData(), held.constData(), title.constData(),
                                           int(list.size()), list.data());
            const QByteArray why = id > 0 ? QByteArray() : QByteArray(cups->lastErrorString());
            ::close(fd);
            job->answered(id > 0, why);
        });
    } catch (const std::exception &e) {
        // No thread, no job: the descriptor and the count go back at once, or every later
        // quit would wait its whole time for a job that never runs.
        ::close(fd);
        job->answered(false, QByteArray("the print job could not be started: ") + e.what());
    }
    return job;
}

bool PrintJob::refused() const
{
    std::lock_guard lock(jobs().mutex);
    return m_answered && !m_accepted;
}

void PrintJob::answered(bool accepted, const QByteArray &why)
{
    std::lock_guard lock(jobs().mutex);
    m_answered = true;
    m_accepted = accepted;
    m_why = why;
    if (!accepted)
        reportLocked();
    --jobs().onTheirWay;
    jobs().ended.notify_all();
}

void PrintJob::whenRefused(QObject *context, std::function<void()> report)
{
    // Reports stop with the application object: a job answered while it goes away has no
    // window left to tell.
    QCoreApplication *app = QCoreApplication::instance();
    std::lock_guard lock(jobs().mutex);
    if (app && jobs().reportingFor != app) {
        jobs().reportingFor = app;
        qAddPostRoutine(stopReporting);
    }
    m_context = context;
    m_report = std::move(report);
    QObject::connect(context, &QObject::destroyed, [weak = weak_from_this()] {
        if (const std::shared_ptr<PrintJob> job = weak.lock()) {
            std::lock_guard lock(jobs().mutex);
            job->m_context = nullptr;
        }
    });
    if (m_answered && !m_accepted)
        reportLocked();
}

void PrintJob::reportLocked()
{
    if (!m_context || !jobs().reportingFor)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [report = std::move(m_report), why = m_why] {
            qCWarning(lcPrint, "printing failed: %s", why.constData());
            report();
        },
        Qt::QueuedConnection);
    m_context = nullptr;
}

bool PrintJob::waitForAll(QDeadlineTimer deadline)
{
    std::unique_lock lock(jobs().mutex);
    return jobs().ended.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                                 [] { return jobs().onTheirWay == 0; });
}
