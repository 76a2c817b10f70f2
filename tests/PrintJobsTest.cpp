// What becomes of a document sent to a print queue: a queue that refuses jobs, and one that
// asks for a password, are told to the user once ("Désolé, pas d'accès à une imprimante"),
// at once, without a question on the terminal; the queue shows the job under the document's
// name, or the window's title for a text never saved; and a job still on its way when the
// application quits leaves nothing in the temporary folder. A job whose thread cannot start
// is refused at once and gives back what it took.
//
// The queues are on a private CUPS server of this test's own (scripts/print-server.sh, with
// a policy that asks for a password, and no login taken from the socket's peer), which needs
// root like the other tests that print through a server. Each case runs in a child process
// of this program with a terminal of its own as its controlling terminal (its standard input
// is not one), under a watchdog: a question asked there, or a hang, fails the case.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/print/CupsLibrary.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrintServerSnapshot.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/system/ProcessEnd.h"
#include "support/MessageBoxRecorder.h"
#include "support/NamedDocument.h"
#include "support/PrivatePrintServer.h"
#include "support/RealPrintDialog.h"
#include "support/WatchedChild.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// What a case may take once its command started: the application waits up to 3 s for a job
// still on its way as it quits; a question on the terminal waits for ever.
constexpr int kWatchdogMs = 30000;
constexpr int kStartBoundMs = 30000;

const QString NoPrinter = QStringLiteral("Désolé, pas d'accès à une imprimante");

// A policy under which printing needs a user name and password.
const char *const kPasswordPolicy = R"(<Policy password>
  <Limit Create-Job Print-Job Print-URI Validate-Job Send-Document>
    AuthType Basic
    Require valid-user
    Order allow,deny
    Allow all
  </Limit>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>)";

const auto report = WatchedChild::report;

// The child: starts the application, opens the document (or types an unsaved text), prints
// it on the queue through the real print dialog and reports what the user was told.
int child(int argc, char **argv, const QString &queue, const QString &document, bool stopServer, pid_t server)
{
    Velantoris::App app(argc, argv);
    MessageBoxRecorder boxes;
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    if (!QTest::qWaitFor([] { return App()->PtrSp != nullptr; }, kStartBoundMs)) {
        report(QStringLiteral("error"), QStringLiteral("the print server made no page setup at start"));
        return 1;
    }
    std::optional<NamedDocument> named;
    if (document.isEmpty()) {
        MW()->TA()->setPlainText(QStringLiteral("A text never saved"));
        App()->SomeThingHasChanged = false;
    } else {
        named.emplace(document, QStringLiteral("A document with a name"));
        if (!named->isOpen()) {
            report(QStringLiteral("error"), QStringLiteral("the document could not be made"));
            return 1;
        }
    }
    report(QStringLiteral("window-title"), MW()->windowTitle());

    RealPrintDialog printDialog;
    PrintDialogSeam::setResponder([&](QPrinter &printer) {
        // The server answered the command's question; it stops before the document reaches it.
        if (stopServer)
            ::kill(server, SIGSTOP);
        QPrintDialog dialog(&printer, nullptr);
        printDialog.answerWhenShown(queue);
        return dialog.exec() == QDialog::Accepted;
    });
    QTimer::singleShot(0, &app, [&] {
        report(QStringLiteral("command"), queue);
        MW()->MenuPrint()->trigger();
        report(QStringLiteral("printed"), printDialog.chosen ? QStringLiteral("yes") : QStringLiteral("no"));
        if (stopServer) {
            // Quits with the document still on its way.
            report(QStringLiteral("boxes"), boxes.boxTexts().join(u'|'));
            App()->QuitRequested();
            return;
        }
        // Once the server answered, whatever it said has been handed to the event loop.
        const bool answered = QTest::qWaitFor([] { return PrintServerSnapshot::waitForJobs(QDeadlineTimer(0)); }, 15000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        report(QStringLiteral("answered"), answered ? QStringLiteral("yes") : QStringLiteral("no"));
        report(QStringLiteral("boxes"), boxes.boxTexts().join(u'|'));
        app.exit(0);
    });
    app.exec();
    return 0;
}

// A terminal for the child: its controlling terminal, whose output the test reads.
class Terminal {
public:
    Terminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QByteArray(::ptsname(m_master));
    }
    ~Terminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool isValid() const { return !m_slave.isEmpty(); }

    // Makes it the controlling terminal of the process about to run (after fork).
    void adoptInChild() const
    {
        ::setsid();
        const int fd = ::open(m_slave.constData(), O_RDWR);
        if (fd >= 0) {
            ::ioctl(fd, TIOCSCTTY, 0);
            ::close(fd);
        }
    }

    // What the child wrote on it so far.
    QByteArray read()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_written.append(buffer, n);
        return m_written;
    }

private:
    int m_master = -1;
    QByteArray m_slave;
    QByteArray m_written;
};

// While it lives, no thread of this process can start: each would want a stack larger than
// the address space.
class NoThreadStarts {
public:
    NoThreadStarts()
    {
        m_saved = pthread_getattr_default_np(&m_previous) == 0;
        pthread_attr_t huge;
        if (!m_saved || pthread_attr_init(&huge) != 0)
            return;
        m_set = pthread_attr_setstacksize(&huge, size_t(1) << 50) == 0 && pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~NoThreadStarts()
    {
        if (m_saved) {
            pthread_setattr_default_np(&m_previous);
            pthread_attr_destroy(&m_previous);
        }
    }
    bool isSet() const { return m_set; }

private:
    pthread_attr_t m_previous;
    bool m_saved = false;
    bool m_set = false;
};

// The descriptors of this process open on the file.
int descriptorsOn(const QString &path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            ++count;
    }
    return count;
}

} // namespace

class PrintJobsTest : public QObject {
    Q_OBJECT

private:
    PrivatePrintServer m_server;
    // The cases that print through the private server run as root only.
    bool m_withServer = false;

    QStringList pdfs() const { return QDir(m_server.pdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            return;
        m_withServer = true;
        // A client on the server's socket would otherwise be taken for the user it runs as.
        QVERIFY2(m_server.start(QString::fromLatin1(kPasswordPolicy), QStringLiteral("PeerCred Off")),
                 "the private print server did not start");
        // Two more queues like the PDF one: one that refuses jobs, one that wants a password.
        QVERIFY(m_server.addQueueLikePdf(QStringLiteral("Refusing")));
        QVERIFY(m_server.addQueueLikePdf(QStringLiteral("Locked")));
        m_server.run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("Locked"), QStringLiteral("-o"),
                                       QStringLiteral("printer-op-policy=password")});
        m_server.run(QStringLiteral("cupsreject"), {QStringLiteral("Refusing")});
        const QString accepting = m_server.run(QStringLiteral("lpstat"), {QStringLiteral("-a")});
        QVERIFY2(accepting.contains(QStringLiteral("Refusing not accepting")), qPrintable(accepting));
        QVERIFY2(accepting.contains(QStringLiteral("Locked accepting")), qPrintable(accepting));
        // The print command of the system is refused there without a password (asked of
        // nobody: it has no terminal).
        QProcess print;
        QProcessEnvironment lpEnv = QProcessEnvironment::systemEnvironment();
        lpEnv.insert(QStringLiteral("CUPS_SERVER"), m_server.socket());
        print.setProcessEnvironment(lpEnv);
        print.setChildProcessModifier([] { ::setsid(); });
        print.start(QStringLiteral("lp"), {QStringLiteral("-d"), QStringLiteral("Locked"), QCoreApplication::applicationFilePath()});
        QVERIFY(print.waitForFinished(30000));
        QVERIFY2(print.exitCode() != 0, "the queue that asks for a password took a job without one");
    }

    void cleanupTestCase()
    {
        if (m_withServer)
            m_server.stop();
    }

    // No thread, no job: it holds neither the document nor a place among the jobs on their
    // way (every later quit would wait its whole time for it), and the refusal is told.
    void aJobWhoseThreadCannotStartIsRefusedAtOnce()
    {
        QVERIFY2(CupsLibrary::get(), "no print library");
        QTemporaryFile document;
        QVERIFY(document.open());
        document.write("Never printed");
        document.close();
        const QString path = QFileInfo(document.fileName()).canonicalFilePath();
        std::shared_ptr<PrintJob> job;
        {
            NoThreadStarts noThreads;
            QVERIFY(noThreads.isSet());
            job = PrintJob::send("PDF", QFile::encodeName(path).constData(), "Never printed", 0, nullptr);
        }
        QVERIFY(job->refused());
        QCOMPARE(descriptorsOn(path), 0);
        QVERIFY2(PrintJob::waitForAll(QDeadlineTimer(0)), "a job is still counted on its way");
        int told = 0;
        QObject context;
        job->whenRefused(&context, [&told] { ++told; });
        QTRY_COMPARE(told, 1);
    }

    void printing_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("document"); // the file's name; none for a text never saved
        QTest::addColumn<bool>("quitOnTheWay");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pdfName"); // how the queue's PDF starts; none when it writes none

        const QString name = QStringLiteral("Lettre-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        QTest::newRow("a queue that refuses jobs") << "Refusing" << name + ".txt" << false << NoPrinter << QString();
        QTest::newRow("a queue that asks for a password") << "Locked" << name + ".txt" << false << NoPrinter << QString();
        QTest::newRow("the document's name") << "PDF" << name + ".txt" << false << QString() << name;
        QTest::newRow("the window's title for a text never saved") << "PDF" << QString() << false << QString()
                                                                  << "Velantoris";
        QTest::newRow("quit with the job on its way") << "PDF" << name + "-2.txt" << true << QString() << QString();
    }

    void printing()
    {
        if (!m_withServer)
            QSKIP("No private print server: it needs root (see scripts/print-server.sh)");
        QFETCH(QString, queue);
        QFETCH(QString, document);
        QFETCH(bool, quitOnTheWay);
        QFETCH(QString, box);
        QFETCH(QString, pdfName);

        Terminal terminal;
        QVERIFY(terminal.isValid());
        QTemporaryDir temporary;
        QTemporaryDir runtime;
        QVERIFY(temporary.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), m_server.socket());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/velantoris-no-server"));
        env.insert(QStringLiteral("TMPDIR"), temporary.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        WatchedChild child;
        QProcess &process = child.process;
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([&terminal] { terminal.adoptInChild(); });
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), queue, document, quitOnTheWay ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(m_server.pid())});
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
        const bool ended = child.run("command ", kStartBoundMs, kWatchdogMs, [&] { terminal.read(); });
        ::kill(m_server.pid(), SIGCONT);
        const QByteArray written = terminal.read();
        const QString &err = child.log;
        const QHash<QString, QString> &figures = child.figures;
        QVERIFY2(ended, qPrintable(QStringLiteral("the application hung; on its terminal: ")
                                   + QString::fromLocal8Bit(written) + QStringLiteral("\nits log:\n") + err));
        QVERIFY2(child.endedWell(), qPrintable(figures.value(QStringLiteral("error")) + err));
        // The print library asks on its standard error and reads the answer from the terminal.
        QVERIFY2(written.isEmpty() && !err.contains(QStringLiteral("Password")),
                 qPrintable(QStringLiteral("asked on the terminal: ") + QString::fromLocal8Bit(written) + err));
        QCOMPARE(figures.value(QStringLiteral("printed")), QStringLiteral("yes"));
        // Said once, and not left waiting for the server.
        QCOMPARE(figures.value(QStringLiteral("boxes")), box);
        if (!quitOnTheWay)
            QCOMPARE(figures.value(QStringLiteral("answered")), QStringLiteral("yes"));
        // Nothing of the job, nor of anything else, is left in the temporary folder.
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        if (!pdfName.isEmpty()) {
            QVERIFY(figures.value(QStringLiteral("window-title")).startsWith(QStringLiteral("Velantoris")));
            // The queue names its PDF after the job's title.
            QTRY_VERIFY2_WITH_TIMEOUT(!QDir(m_server.pdfFolder()).entryList({pdfName + QStringLiteral("*.pdf")}, QDir::Files).isEmpty(),
                                      qPrintable(pdfs().join(u' ')), 60000);
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--child") == 0) {
        int one = 1;
        return ProcessEnd::endProcess(child(one, argv, QString::fromLocal8Bit(argv[2]),
                                                  QString::fromLocal8Bit(argv[3]), qstrcmp(argv[4], "1") == 0,
                                                  pid_t(QByteArray(argv[5]).toInt())));
    }
    QCoreApplication app(argc, argv);
    PrintJobsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "PrintJobsTest.moc"
