// A print server that answers at start and then stops in the middle of the session (SIGSTOP:
// it still takes connections and answers nothing). Page Setup and Print give their dialog,
// or the no-printer message, within 3 s, and the event loop never stops for long: when the
// server stopped before the command, and when it stops just after answering the command's
// own question, before the real dialog is made. A document printed meanwhile reaches the
// queue once the server goes on.
//
// The server is a private CUPS server of this test's own (scripts/print-server.sh), since
// stopping the one the other tests share would stop them too; it needs root, like the test
// that prints through the shared one. Each case runs in a child process of this program,
// with a watchdog: a window held for minutes fails the case instead of holding the run.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/print/PrintServerSnapshot.h"
#include "support/EventLoopStopMeter.h"
#include "support/NamedDocument.h"
#include "support/PrivatePrintServer.h"
#include "support/RealPrintDialog.h"
#include "support/WatchedChild.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <memory>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kAnswerBoundMs = 3000;
constexpr int kStopBoundMs = 100;
constexpr int kSingleStopBoundMs = 1000;
// What a case may take once its command started: far more than the answer's bound, far
// less than a window held by the print library (a minute for each of its questions).
constexpr int kWatchdogMs = 10000;
constexpr int kStartBoundMs = 30000;

const QString NoPrinter = QStringLiteral("Désolé, pas d'accès à une imprimante");

const auto report = WatchedChild::report;

// Notes when the first of Qt's page-setup or print dialogs is shown.
class DialogWatch : public QObject {
public:
    explicit DialogWatch(const QElapsedTimer &clock) : m_clock(clock) {}
    qint64 shownMs = -1;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shownMs < 0
            && (qobject_cast<QPageSetupDialog *>(object) || qobject_cast<QPrintDialog *>(object)))
            shownMs = m_clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer &m_clock;
};

// The child: starts the application on the server, waits for its page setup, stops the
// server before the command or just before the command's real dialog is made, and reports
// what it measured, one "name value" line each.
int child(int argc, char **argv, const QString &command, const QString &when, pid_t server)
{
    Velantoris::App app(argc, argv);
    QElapsedTimer clock;
    qint64 boxMs = -1;
    QStringList boxes;
    MessageBoxSeam::setBoxResponder([&](const MessageBoxSeam::BoxRequest &r) {
        if (boxMs < 0)
            boxMs = clock.elapsed();
        boxes.append(r.text);
        return int(MessageBoxSeam::Ok);
    });
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    if (!QTest::qWaitFor([] { return App()->PtrSp != nullptr; }, 30000)) {
        report(QStringLiteral("error"), QStringLiteral("the print server made no page setup at start"));
        return 1;
    }
    const QString title = QStringLiteral("velantoris-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    // The job's title, the document's name, names the file that the queue writes.
    const NamedDocument document(title + QStringLiteral(".txt"), QStringLiteral("Printed while the print server was stopped"));
    if (!document.isOpen()) {
        report(QStringLiteral("error"), QStringLiteral("the document could not be made"));
        return 1;
    }

    // The real dialogs, made where the application makes them, once the server stopped.
    RealPrintDialog printDialog;
    QStringList paperSizes;
    PageSetupDialogSeam::setResponder([&](QPrinter &printer) {
        ::kill(server, SIGSTOP);
        QPageSetupDialog dialog(&printer, nullptr);
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, &dialog, [&] {
            if (!dialog.isVisible())
                return;
            if (auto *sizes = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo")))
                for (int i = 0; i < sizes->count(); ++i)
                    paperSizes.append(sizes->itemText(i));
            dialog.reject();
        });
        cancel.start(20);
        return dialog.exec() == QDialog::Accepted;
    });
    PrintDialogSeam::setResponder([&](QPrinter &printer) {
        ::kill(server, SIGSTOP);
        QPrintDialog dialog(&printer, nullptr);
        printDialog.answerWhenShown(command == u"print-other" ? QStringLiteral("Second") : QStringLiteral("PDF"));
        return dialog.exec() == QDialog::Accepted;
    });
    if (when == u"before") {
        PageSetupDialogSeam::setResponder({});
        PrintDialogSeam::setResponder({});
        ::kill(server, SIGSTOP);
    }

    DialogWatch watch(clock);
    app.installEventFilter(&watch);
    EventLoopStopMeter meter;
    QTimer::singleShot(0, &app, [&] {
        report(QStringLiteral("command"), command);
        meter.start();
        clock.start();
        if (command == u"page-setup")
            MW()->FilePrtOptions()->trigger();
        else
            MW()->MenuPrint()->trigger();
        meter.stop();
        app.exit(0);
    });
    app.exec();

    const qint64 answerMs = watch.shownMs >= 0 ? watch.shownMs : boxMs;
    report(QStringLiteral("answer-ms"), QString::number(answerMs));
    report(QStringLiteral("longest-stop-ms"), QString::number(meter.longestStopMs()));
    report(QStringLiteral("longest-work-ms"), QString::number(meter.longestWorkMs()));
    report(QStringLiteral("long-stops"), QString::number(meter.stopsLongerThan(kStopBoundMs)));
    report(QStringLiteral("dialog"), watch.shownMs >= 0 ? QStringLiteral("shown") : QStringLiteral("none"));
    report(QStringLiteral("printed"), printDialog.chosen ? title : QString());
    report(QStringLiteral("boxes"), boxes.join(u'|'));
    report(QStringLiteral("paper-sizes"), paperSizes.join(u'|'));
    // The server goes on: a document handed over meanwhile reaches it.
    ::kill(server, SIGCONT);
    report(QStringLiteral("jobs-sent"), PrintServerSnapshot::waitForJobs(QDeadlineTimer(30000)) ? QStringLiteral("yes")
                                                                                               : QStringLiteral("no"));
    return 0;
}

} // namespace

class PrintServerStopsTest : public QObject {
    Q_OBJECT

private:
    PrivatePrintServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("No private print server: it needs root (see scripts/print-server.sh)");
        QVERIFY2(m_server.start(), "the private print server did not start");
        // A second queue like the first, whose page description no dialog took beforehand.
        QVERIFY(m_server.addQueueLikePdf(QStringLiteral("Second")));
    }

    void cleanupTestCase() { m_server.stop(); }

    void answersInTime_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");

        QTest::newRow("Page Setup, the server stopped before") << "page-setup" << "before" << "none" << NoPrinter;
        QTest::newRow("Print, the server stopped before") << "print" << "before" << "none" << NoPrinter;
        // Cancelling the page-setup dialog says nothing; printing into the queue neither.
        QTest::newRow("Page Setup, the server stops after answering") << "page-setup" << "after" << "shown" << QString();
        QTest::newRow("Print, the server stops after answering") << "print" << "after" << "shown" << QString();
        // The dialog asks for that queue's page description, which the answer lacks.
        QTest::newRow("Print on another queue, the server stops after answering")
            << "print-other" << "after" << "shown" << QString();
    }

    void answersInTime()
    {
        QFETCH(QString, command);
        QFETCH(QString, when);
        QFETCH(QString, dialog);
        QFETCH(QString, box);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), m_server.socket());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velantoris-no-server"));
        // The preferences file that Page Setup rewrites (and syncs) lives in memory where it
        // can: the time a busy disk takes is not the print server's.
        QTemporaryDir config(QStringLiteral("/dev/shm/velantoris-config-XXXXXX"));
        if (config.isValid())
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // The machine stalls the child now and then: a case whose event loop stopped too
        // often runs again, and counts only when it does so again.
        std::unique_ptr<WatchedChild> child;
        for (int run = 1; run <= 2; ++run) {
            child = std::make_unique<WatchedChild>();
            child->process.setProcessEnvironment(env);
            child->process.start(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--child"), command, when, QString::number(m_server.pid())});
            // The start on a server that answers takes a moment; the command then, at most
            // the watchdog's time.
            const bool ended = child->run("command ", kStartBoundMs, kWatchdogMs);
            ::kill(m_server.pid(), SIGCONT);
            QVERIFY2(ended, qPrintable(QStringLiteral("the application hung; its log:\n") + child->log));
            QVERIFY2(child->endedWell(), qPrintable(child->figures.value(QStringLiteral("error")) + child->log));
            if (child->figures.value(QStringLiteral("long-stops")).toInt() < 2)
                break;
            qInfo("the event loop stopped %s times over %d ms: once more",
                  qPrintable(child->figures.value(QStringLiteral("long-stops"))), kStopBoundMs);
        }
        const QHash<QString, QString> &figures = child->figures;
        qInfo("dialog or message after %s ms; longest stop of the event loop %s ms (of which work %s ms)",
              qPrintable(figures.value(QStringLiteral("answer-ms"))),
              qPrintable(figures.value(QStringLiteral("longest-stop-ms"))),
              qPrintable(figures.value(QStringLiteral("longest-work-ms"))));
        QCOMPARE(figures.value(QStringLiteral("dialog")), dialog);
        QCOMPARE(figures.value(QStringLiteral("boxes")), box);
        const int answerMs = figures.value(QStringLiteral("answer-ms")).toInt();
        QVERIFY(answerMs >= 0 && answerMs < kAnswerBoundMs);
        // One stop over the bound may be the machine's (it takes the processor away for up to
        // ~150 ms now and then); a second is the program's when a second run shows it too, as
        // is one of a second or more.
        QVERIFY2(figures.value(QStringLiteral("long-stops")).toInt() < 2,
                 qPrintable(figures.value(QStringLiteral("long-stops")) + QStringLiteral(" stops over the bound")));
        QVERIFY(figures.value(QStringLiteral("longest-stop-ms")).toInt() < kSingleStopBoundMs);
        QCOMPARE(figures.value(QStringLiteral("jobs-sent")), QStringLiteral("yes"));
        // The page-setup dialog offers the queue's own paper sizes, from its page description
        // as the server gave it a moment before it stopped ("11x14" is one only a page
        // description names).
        if (command == u"page-setup" && when == u"after")
            QVERIFY2(figures.value(QStringLiteral("paper-sizes")).split(u'|').contains(QStringLiteral("11x14")),
                     qPrintable(figures.value(QStringLiteral("paper-sizes"))));

        // The document printed while the server was stopped reaches its queue.
        const QString printed = figures.value(QStringLiteral("printed"));
        QCOMPARE(!printed.isEmpty(), command != u"page-setup" && when == u"after");
        if (!printed.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_server.pdfFolder()).entryList({printed + QStringLiteral("*.pdf")}, QDir::Files).isEmpty(),
                                     60000);
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return child(one, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     pid_t(QByteArray(argv[4]).toInt()));
    }
    QCoreApplication app(argc, argv);
    PrintServerStopsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "PrintServerStopsTest.moc"
