#include "platform/print/DefaultPrinterQuery.h"

#include "platform/system/NestedWait.h"

#include <QEventLoop>
#include <QPrinter>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// A query that is about to end (the server answered) is awaited this long when its object
// goes away, so that it does not make its printer while the application is torn down.
constexpr auto kEndWait = std::chrono::milliseconds(500);
} // namespace

// Between a query's thread and its object: the object clears `receiver` when it goes away,
// under the lock, so the thread never posts to an object that is gone.
struct DefaultPrinterQuery::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    DefaultPrinterQuery *receiver = nullptr;
    std::unique_ptr<QPrinter> printer;
};

DefaultPrinterQuery::DefaultPrinterQuery(QObject *parent)
    : QObject(parent)
{
}

DefaultPrinterQuery::~DefaultPrinterQuery()
{
    if (m_shared) {
        std::unique_lock lock(m_shared->mutex);
        m_shared->ended.wait_for(lock, kEndWait, [this] { return m_shared->done; });
        m_shared->receiver = nullptr;
        // A printer made and not taken goes with this object, not with the thread.
        m_printer = std::move(m_shared->printer);
    }
}

void DefaultPrinterQuery::start()
{
    if (m_shared || m_printer)
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->receiver = this;
    // Detached: a thread stuck on a silent server must not hold up the end of the process.
    std::thread([shared = m_shared] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        std::lock_guard lock(shared->mutex);
        shared->printer = std::move(printer);
        shared->done = true;
        shared->ended.notify_all();
        if (shared->receiver)
            QMetaObject::invokeMethod(shared->receiver, &DefaultPrinterQuery::receive,
                                      Qt::QueuedConnection);
    }).detach();
}

bool DefaultPrinterQuery::isWaiting() const
{
    return m_shared != nullptr;
}

bool DefaultPrinterQuery::waitForPrinter(QDeadlineTimer deadline)
{
    start();
    if (!m_printer && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &DefaultPrinterQuery::printerMade, &loop, &QEventLoop::quit);
        limit.start(std::max<qint64>(0, deadline.remainingTime()));
        // A window's close or the Quit command may come in here: the quit handling puts
        // them off until Page Setup or Print is over.
        NestedWait::run(loop);
    }
    return m_printer != nullptr;
}

std::unique_ptr<QPrinter> DefaultPrinterQuery::takePrinter()
{
    return std::move(m_printer);
}

void DefaultPrinterQuery::receive()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_printer = std::move(m_shared->printer);
        m_shared->receiver = nullptr;
    }
    m_shared.reset();
    Q_EMIT printerMade();
}
