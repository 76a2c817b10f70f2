#include "platform/print/DefaultPrinterQuery.h"

#include "platform/print/PrintServerSnapshot.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/NestedWait.h"

#include <QEventLoop>
#include <QPrinter>
#include <QTimer>
#include <mutex>

// Between a query's thread and its object: the object clears `receiver` when it goes away,
// under the lock, so the thread never posts to an object that is gone.
struct DefaultPrinterQuery::Shared {
    std::mutex mutex;
    DefaultPrinterQuery *receiver = nullptr;
    std::shared_ptr<PrintServerSnapshot> answer;
};

DefaultPrinterQuery::DefaultPrinterQuery(QObject *parent)
    : QObject(parent)
{
}

DefaultPrinterQuery::~DefaultPrinterQuery()
{
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
    }
}

void DefaultPrinterQuery::start()
{
    if (m_shared || m_printer)
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->receiver = this;
    // Detached: a thread stuck on a silent server must not hold up the end of the process.
    DetachedWork::start([shared = m_shared] {
        std::shared_ptr<PrintServerSnapshot> answer = PrintServerSnapshot::take(QString());
        std::lock_guard lock(shared->mutex);
        shared->answer = std::move(answer);
        if (shared->receiver)
            QMetaObject::invokeMethod(shared->receiver, &DefaultPrinterQuery::receive,
                                      Qt::QueuedConnection);
    });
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
        // A window's close or the Quit command may come in here: the quit handling abandons
        // the wait, and puts them off until Page Setup or Print is over.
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
    std::shared_ptr<PrintServerSnapshot> answer;
    {
        std::lock_guard lock(m_shared->mutex);
        answer = std::move(m_shared->answer);
        m_shared->receiver = nullptr;
    }
    m_shared.reset();
    {
        // Made from the server's answer: Qt's questions while it makes the printer (the
        // queues, the default's settings and page description) are answered from it.
        const PrintServerSnapshot::InForce answers(answer);
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    Q_EMIT printerMade();
}
