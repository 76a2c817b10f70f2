// A print server that answers at start and then stops in the middle of the session (SIGSTOP:
// it still takes connections and answers nothing). Page Setup and Print give their dialog,
// or the no-printer message, within 3 s, and the event loop never stalls: when the server
// stopped before the command, and when it stops just after answering the command's own
// question, before the real dialog is made. A document printed meanwhile reaches the queue
// once the server goes on. Each case runs twice, so that a stall shows as one that comes
// back.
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
#include "platform/system/ProcessEnd.h"
#include "support/EventLoopStopMeter.h"
#include "support/NamedDocument.h"
#include "support/PrivatePrintServer.h"
#include "support/RealPrintDialog.h"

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

#include <memory>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kAnswerBoundMs = 3000;
// A stop of the event loop beyond this, on the wall clock, is a stall: more than the
// longest pause a shared machine's host makes. Each case runs twice, a window each: a
// window held for the server comes back in both rounds, a pause of the machine does not.
constexpr qint64 kStallMs = 200;
constexpr int kRounds = 2;
// What a case may take once its command started: far more than the answer's bound, far
// less than a window held by the print library (a minute for each of its questions).
constexpr int kWatchdogMs = 10000;
constexpr int kStartBoundMs = 30000;

const QString NoPrinter = QStringLiteral("Désolé, pas d'accès à une imprimante");
// The queues chosen in the print dialog instead of the one in use, one a round.
const QStringList OtherQueues = {QStringLiteral("Second"), QStringLiteral("Third")};

void report(const QString &name, const QString &value)
{
    std::printf("%s %s\n", qPrintable(name), qPrintable(value));
    std::fflush(stdout);
}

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

// The child: starts the application on the server, waits for its page setup, and runs the
// case twice (a round): stops the server before the command or just before the command's
// real dialog is made, lets it go on after, and reports what it measured, one "name value"
// line each, the rounds' values joined by spaces.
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
    // The real dialogs, made where the application makes them, once the server stopped.
    int round = 0;
    std::unique_ptr<RealPrintDialog> printDialog;
    QStringList paperSizes;
    if (when == u"after") {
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
            // Another queue than the one in use and the default one, whose page description
            // no answer holds: a new one each round.
            printDialog->answerWhenShown(command == u"print-other" ? OtherQueues.value(round) : QStringLiteral("PDF"));
            return dialog.exec() == QDialog::Accepted;
        });
    }

    DialogWatch watch(clock);
    app.installEventFilter(&watch);
    EventLoopStopMeter meter;
    QStringList answers, dialogs, printed, sent;
    for (round = 0; round < kRounds; ++round) {
        const QString title = QStringLiteral("velantoris-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        // The job's title, the document's name, names the file that the queue writes.
        const NamedDocument document(title + QStringLiteral(".txt"),
                                     QStringLiteral("Printed while the print server was stopped"));
        if (!document.isOpen()) {
            report(QStringLiteral("error"), QStringLiteral("the document could not be made"));
            return 1;
        }
        printDialog = std::make_unique<RealPrintDialog>();
        watch.shownMs = boxMs = -1;
        if (when == u"before")
            ::kill(server, SIGSTOP);
        QTimer::singleShot(0, &app, [&] {
            report(QStringLiteral("command"), command);
            if (round == 0)
                meter.start();
            else
                meter.resume();
            clock.start();
            if (command == u"page-setup")
                MW()->FilePrtOptions()->trigger();
            else
                MW()->MenuPrint()->trigger();
            meter.stop();
            app.exit(0);
        });
        app.exec();
        answers.append(QString::number(watch.shownMs >= 0 ? watch.shownMs : boxMs));
        dialogs.append(watch.shownMs >= 0 ? QStringLiteral("shown") : QStringLiteral("none"));
        printed.append(printDialog->chosen ? title : QStringLiteral("-"));
        // The server goes on: a document handed over meanwhile reaches it.
        ::kill(server, SIGCONT);
        sent.append(PrintServerSnapshot::waitForJobs(QDeadlineTimer(30000)) ? QStringLiteral("yes")
                                                                            : QStringLiteral("no"));
    }
    report(QStringLiteral("answer-ms"), answers.join(u' '));
    report(QStringLiteral("stops"), meter.figures());
    report(QStringLiteral("stalled"), meter.stallRepeats(kStallMs, EventLoopStopMeter::Wall) ? QStringLiteral("yes")
                                                                                           : QStringLiteral("no"));
    report(QStringLiteral("dialog"), dialogs.join(u' '));
    report(QStringLiteral("printed"), printed.join(u' '));
    report(QStringLiteral("boxes"), boxes.join(u'|'));
    report(QStringLiteral("paper-sizes"), paperSizes.join(u'|'));
    report(QStringLiteral("jobs-sent"), sent.join(u' '));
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
        // More queues like the first, whose page descriptions no dialog took beforehand.
        for (const QString &queue : OtherQueues)
            QVERIFY(m_server.addQueueLikePdf(queue));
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
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), command, when, QString::number(m_server.pid())});
        // The start on a server that answers takes a moment; each round's command then, at
        // most the watchdog's time.
        QByteArray out;
        QElapsedTimer sinceCommand;
        qsizetype commands = 0;
        connect(&process, &QProcess::readyReadStandardOutput, this, [&] {
            out += process.readAllStandardOutput();
            if (out.count("command ") > commands) {
                commands = out.count("command ");
                sinceCommand.start();
            }
        });
        const bool ended = QTest::qWaitFor(
            [&] {
                return process.state() == QProcess::NotRunning
                    || (sinceCommand.isValid() && sinceCommand.elapsed() > kWatchdogMs);
            },
            kStartBoundMs + kRounds * kWatchdogMs);
        const bool hung = process.state() != QProcess::NotRunning;
        if (hung) {
            process.kill();
            process.waitForFinished();
        }
        ::kill(m_server.pid(), SIGCONT);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(ended && !hung, qPrintable(QStringLiteral("the application hung; its log:\n") + err));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        out += process.readAllStandardOutput();
        QHash<QString, QString> figures;
        for (const QString &line : QString::fromLocal8Bit(out).split(u'\n')) {
            const qsizetype space = line.indexOf(u' ');
            if (space > 0)
                figures.insert(line.left(space), line.mid(space + 1));
        }
        QVERIFY2(process.exitCode() == 0, qPrintable(figures.value(QStringLiteral("error")) + err));
        qInfo("dialog or message after %s ms; %s", qPrintable(figures.value(QStringLiteral("answer-ms"))),
              qPrintable(figures.value(QStringLiteral("stops"))));
        QCOMPARE(figures.value(QStringLiteral("dialog")), QStringList(kRounds, dialog).join(u' '));
        QCOMPARE(figures.value(QStringLiteral("boxes")), box.isEmpty() ? box : QStringList(kRounds, box).join(u'|'));
        const QStringList answers = figures.value(QStringLiteral("answer-ms")).split(u' ');
        QCOMPARE(answers.size(), kRounds);
        for (const QString &answer : answers)
            QVERIFY2(answer.toInt() >= 0 && answer.toInt() < kAnswerBoundMs, qPrintable(answer));
        QVERIFY2(figures.value(QStringLiteral("stalled")) == u"no", qPrintable(figures.value(QStringLiteral("stops"))));
        QCOMPARE(figures.value(QStringLiteral("jobs-sent")), QStringList(kRounds, QStringLiteral("yes")).join(u' '));
        // The page-setup dialog offers the queue's own paper sizes, from its page description
        // as the server gave it a moment before it stopped ("11x14" is one only a page
        // description names).
        if (command == u"page-setup" && when == u"after")
            QVERIFY2(figures.value(QStringLiteral("paper-sizes")).split(u'|').contains(QStringLiteral("11x14")),
                     qPrintable(figures.value(QStringLiteral("paper-sizes"))));

        // The documents printed while the server was stopped reach their queue.
        const QStringList printed = figures.value(QStringLiteral("printed")).split(u' ');
        QCOMPARE(printed.size(), kRounds);
        for (const QString &title : printed) {
            QCOMPARE(title != u"-", command != u"page-setup" && when == u"after");
            if (title != u"-")
                QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_server.pdfFolder()).entryList({title + QStringLiteral("*.pdf")}, QDir::Files).isEmpty(),
                                         60000);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return ProcessEnd::endProcess(child(one, argv, QString::fromLocal8Bit(argv[2]),
                                                  QString::fromLocal8Bit(argv[3]), pid_t(QByteArray(argv[4]).toInt())));
    }
    QCoreApplication app(argc, argv);
    PrintServerStopsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "PrintServerStopsTest.moc"
