// Prints how long the application takes to start, to open, edit and save a large document, to
// write and read its preferences file, and to check a long number pasted into the volume
// box. Not a test: it measures and prints.
//
//   app_benchmark            all figures
//   app_benchmark --start-up the start-up against a bare Qt window only
// The start-up is measured in child processes of this program, from the moment the child
// is started to the moment its main window is shown with its voices.
#include "app/App.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "app/BundleResources.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "localisation/ModMenuRecents20140124.h"
#include "localisation/PrefsDlg.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/system/FontConfigWarmUp.h"
#include "platform/widgets/PopupMenu.h"
#include "platform/widgets/ListBox.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/UpdatePrefs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The child: starts like the application and reports when the window is shown. Given
// "--feed" and an address, it starts with the update check at start on, against that feed.
int startupChild(int argc, char **argv)
{
    Velantoris::App app(argc, argv);
    MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &) { return 1; });
    const QStringList args = QCoreApplication::arguments();
    QTemporaryDir bundle;
    if (const qsizetype at = args.indexOf(QStringLiteral("--feed")); at >= 0 && at + 1 < args.size()) {
        QFile::link(QCoreApplication::applicationDirPath() + "/Sparkle.framework", bundle.filePath("Sparkle.framework"));
        QFile::copy(QCoreApplication::applicationDirPath() + "/Velantoris.info", bundle.filePath("Velantoris.info"));
        QSettings info(bundle.filePath("Velantoris.info"), QSettings::IniFormat);
        info.setValue("Update/FeedURL", args.at(at + 1));
        info.sync();
        SUUpdaterMBS::setExecutableFolderForTesting(bundle.path());
        writePreferencesWithCheckAtStart(true);
    }
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    // For comparison: the splash window clicked away before it is ever painted.
    if (argc > 2 && qstrcmp(argv[2], "--splash-clicked-away") == 0)
        SplashScreen()->CacheSplashScreen();
    // A key typed at once into the text, while the splash window is up: the moment it
    // lands in the document is when the main window is usable.
    QObject::connect(MW()->TA(), &QPlainTextEdit::textChanged, &app, [] {
        const bool splash = SplashScreen()->isVisible();
        std::printf("typed %lld %d\n", static_cast<long long>(monotonicNs()), splash ? 1 : 0);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    QCoreApplication::postEvent(MW()->TA(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    QTimer::singleShot(0, &app, [] {
        const bool shown = MW()->isVisible() && MW()->LBVoice()->ListCount() > 0;
        std::printf("%lld %d\n", static_cast<long long>(monotonicNs()), shown ? MW()->LBVoice()->ListCount() : -1);
        std::fflush(stdout);
    });
    return app.exec();
}

// A started copy's environment: a home of its own, and a display of some kind.
QProcessEnvironment childEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// The application against a bare Qt Widgets window, started by turns, ten times each: the
// time from starting the process to its first window shown (painted), and the peak memory
// then. Each program keeps its home from start to start, as a user's does: the first round,
// not counted, warms the file cache and makes the preferences file that the later starts
// read.
void measureStartupAgainstBareWindow()
{
    QTemporaryDir bareHome, appHome;
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_window");
    const QString application = QCoreApplication::applicationDirPath() + QStringLiteral("/first_window");
    const auto run = [](const QString &program, const QTemporaryDir &home, double &ms, double &mb) {
        QProcess child;
        child.setProcessEnvironment(childEnvironment(home));
        const qint64 t0 = monotonicNs();
        child.start(program);
        child.waitForFinished(30000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2)
            return false;
        ms = (fields.at(0).toLongLong() - t0) / 1e6;
        mb = fields.at(1).toLongLong() / 1024.0;
        return true;
    };
    std::vector<double> appMs, appMb, bareMs, bareMb;
    for (int i = 0; i <= 10; ++i) {
        double ms = 0, mb = 0;
        if (!run(bare, bareHome, ms, mb)) {
            std::printf("start-up against a bare window: %s did not show its window\n", qPrintable(bare));
            return;
        }
        if (i > 0) {
            bareMs.push_back(ms);
            bareMb.push_back(mb);
        }
        if (!run(application, appHome, ms, mb)) {
            std::printf("start-up against a bare window: the application did not show its window\n");
            return;
        }
        if (i > 0) {
            appMs.push_back(ms);
            appMb.push_back(mb);
        }
    }
    std::printf("start-up to the first window painted, median of 10: application %.1f ms, bare Qt window %.1f ms, "
                "ratio %.2f  target <= 1.3\n",
                median(appMs), median(bareMs), median(appMs) / median(bareMs));
    std::printf("peak memory at the first window painted, median of 10: application %.1f MB, bare Qt window %.1f MB, "
                "%.1f MB more  target <= 10 MB more\n",
                median(appMb), median(bareMb), median(appMb) - median(bareMb));
}

void measureStartup(const QString &self, bool splashClickedAway, const QString &feed = QString())
{
    std::vector<double> ms, typedMs;
    int voices = 0;
    bool splashUp = true;
    for (int run = 0; run < 7; ++run) {
        QTemporaryDir home;
        QProcess child;
        child.setProcessEnvironment(childEnvironment(home));
        const qint64 t0 = monotonicNs();
        QStringList args{"--startup-child"};
        if (splashClickedAway)
            args << "--splash-clicked-away";
        if (!feed.isEmpty())
            args << "--feed" << feed;
        child.start(self, args);
        child.waitForFinished(30000);
        qint64 shownNs = 0, typedNs = 0;
        for (const QByteArray &line : child.readAllStandardOutput().trimmed().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3 && fields.at(0) == "typed") {
                typedNs = fields.at(1).toLongLong();
                splashUp = splashUp && fields.at(2) == "1";
            } else if (fields.size() == 2 && fields.at(1).toInt() > 0) {
                shownNs = fields.at(0).toLongLong();
                voices = fields.at(1).toInt();
            }
        }
        if (shownNs == 0 || typedNs == 0) {
            std::printf("start-up: the child did not show its window or take the key\n");
            return;
        }
        if (run > 0) { // the first run warms the file cache
            ms.push_back((shownNs - t0) / 1e6);
            typedMs.push_back((typedNs - t0) / 1e6);
        }
    }
    if (splashClickedAway) {
        std::printf("start-up to a key typed into the text, the splash window clicked away at once: median %.1f ms\n",
                    median(typedMs));
        return;
    }
    if (!feed.isEmpty()) {
        std::printf("start-up to main window shown, update check at start against a feed that answers after 10 s: "
                    "median %.1f ms (min %.1f, max %.1f)  target < 300 ms\n",
                    median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
        return;
    }
    std::printf("start-up to main window shown with %d voices: median %.1f ms (min %.1f, max %.1f)  target < 300 ms\n",
                voices, median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    std::printf("start-up to a key typed into the text%s: median %.1f ms\n",
                splashUp ? " while the splash window is up" : "", median(typedMs));
}

// The editor's cost grows with the number of lines more than with the number of bytes:
// measured for short lines (a poem, code) and for paragraphs (prose).
void measureDocuments(const QTemporaryDir &dir, const char *kind, const QByteArray &line)
{
    const QString source = dir.filePath(QStringLiteral("ten-megabytes-%1.txt").arg(line.size()));
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        while (f.size() < 10 * 1024 * 1024)
            f.write(line);
    }
    std::vector<double> openMs, saveMs, typedMs, joinedMs, undoneMs;
    // One key into the text area, as the user presses it; how long until it is handled.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers, const QString &text) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(MW()->TA(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
        QApplication::sendEvent(MW()->TA(), &release);
        return t.nsecsElapsed() / 1e6;
    };
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        App()->ReadFile(FolderItem(source));
        QCoreApplication::processEvents();
        openMs.push_back(t.nsecsElapsed() / 1e6);
        // In the middle of the text: a letter typed, two lines joined by Backspace, and the
        // join undone.
        QPlainTextEdit *ta = MW()->TA();
        ta->setTextCursor(QTextCursor(ta->document()->findBlockByNumber(ta->document()->blockCount() / 2)));
        typedMs.push_back(key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        ta->setTextCursor(QTextCursor(ta->document()->findBlockByNumber(ta->document()->blockCount() / 2 + 1)));
        joinedMs.push_back(key(Qt::Key_Backspace, Qt::NoModifier, QString()));
        undoneMs.push_back(key(Qt::Key_Z, Qt::ControlModifier, QString()));
        MW()->TA()->appendPlainText(QStringLiteral("edited")); // a changed text is encoded anew
        t.restart();
        App()->WriteFile(FolderItem(dir.filePath(QStringLiteral("saved-%1.txt").arg(run))));
        saveMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("open a 10 MB document of %s: median %.1f ms  target < 500 ms\n", kind, median(openMs));
    std::printf("save a 10 MB document of %s: median %.1f ms  target < 500 ms\n", kind, median(saveMs));
    std::printf("in a 10 MB document of %s: a letter typed %.2f ms, two lines joined by Backspace %.2f ms, "
                "the join undone %.2f ms (medians)\n",
                kind, median(typedMs), median(joinedMs), median(undoneMs));
}

// Printing: the document laid out and written as a PDF file of 100 pages.
void measurePrinting(const QTemporaryDir &dir)
{
    const auto printLines = [&dir](int lines, const QString &name) {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text.append(QStringLiteral("Line %1 of a document printed with its page numbers.").arg(i + 1));
        MW()->TA()->setPlainText(text.join(QLatin1Char('\n')));
        const QString pdf = dir.filePath(name);
        PrintDialogSeam::setResponder([pdf](QPrinter &p) { p.setOutputFileName(pdf); return true; });
        QElapsedTimer t;
        t.start();
        App()->DoPrint();
        const double ms = t.nsecsElapsed() / 1e6;
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(30000);
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        return std::pair<double, int>(ms, m.hasMatch() ? m.captured(1).toInt() : 0);
    };
    // As many lines as a hundred pages hold, on the default page setup.
    const int perPage = printLines(1000, QStringLiteral("trial.pdf")).second;
    if (perPage <= 0) {
        std::printf("printing: no PDF was written (pdfinfo from poppler-utils missing?)\n");
        return;
    }
    const int lines = 1000 * 100 / perPage;
    std::vector<double> ms;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        const auto [time, count] = printLines(lines, QStringLiteral("hundred-%1.pdf").arg(run));
        ms.push_back(time);
        pages = count;
    }
    PrintDialogSeam::setResponder({});
    std::printf("print %d lines (%d pages) into a PDF file: median %.0f ms  target < 2000 ms\n", lines, pages, median(ms));
}

// The splash window's own share of the start-up: its backdrop, and its painting.
void measureSplash()
{
    std::vector<double> backdropMs, paintMs;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer t;
        t.start();
        App()->SetBgkPicture(ADog(), SplashScreen());
        backdropMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        SplashScreen()->grab();
        paintMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("splash window: backdrop made: median %.2f ms; painted: first %.2f ms, median %.2f ms\n",
                median(backdropMs), paintMs.front(), median(paintMs));
}

void measurePreferences(const QTemporaryDir &dir)
{
    for (int i = 0; i < 100; ++i) {
        const QString path = dir.filePath(QStringLiteral("recent/folder%1/document %1.txt").arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        ModMenuRecents20140124::AddInRecents(FolderItem(path));
    }
    std::vector<double> writeMs, readMs;
    for (int run = 0; run < 30; ++run) {
        QElapsedTimer t;
        t.start();
        App()->WritePreferences();
        writeMs.push_back(t.nsecsElapsed() / 1e6);
        MW()->LBRecents()->DeleteAllRows();
        ModMenuRecents20140124::NbrRecents = 0;
        t.restart();
        App()->ReadPreferences();
        readMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("write the preferences file with %d recent files: median %.2f ms  target < 5 ms\n",
                ModMenuRecents20140124::NbrRecents, median(writeMs));
    std::printf("read the preferences file with %d recent files: median %.2f ms  target < 5 ms\n",
                ModMenuRecents20140124::NbrRecents, median(readMs));
}

// What the preferences dialog does each time it opens: the voice popup refilled from the
// main list, the language popup, the texts and places.
void measurePreferencesDialog()
{
    std::vector<double> ms;
    for (int run = 0; run < 30; ++run) {
        QElapsedTimer t;
        t.start();
        ::PrefsDlg()->Init();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("open the preferences dialog with %d voices (its set-up): median %.2f ms  target < 100 ms\n",
                ::PrefsDlg()->PPVoice()->count(), median(ms));
}

// A number as long as a line edit holds (32,767 digits), pasted into the volume box: the
// field checks it and shows the bound message, answered at once here.
// The peak memory of a save of 100 MB in a process of its own (SaveProbe, which holds the new
// text): written over itself (a second hard link: its old text copied to the disk first,
// file to file) against replacing the file (the new text written to a new file beside it).
void measureSaveMemory(const QTemporaryDir &dir)
{
    constexpr qint64 size = 100 * 1000 * 1000;
    const auto peakMB = [&](const QString &path) {
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            const QByteArray line("the old text\n");
            const QByteArray block = line.repeated(1024 * 1024 / line.size());
            while (f.size() < size)
                f.write(block);
        }
        const QByteArray probe = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/SaveProbe"));
        const QByteArray target = QFile::encodeName(path);
        const QByteArray bytes = QByteArray::number(size);
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::execl(probe.constData(), "SaveProbe", target.constData(), bytes.constData(), "document", nullptr);
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1.0;
        QFile::remove(path);
        return usage.ru_maxrss / 1024.0;
    };
    const QString linked = dir.filePath(QStringLiteral("hundred-megabytes-linked.txt"));
    const double copyRoad = peakMB(dir.filePath(QStringLiteral("hundred-megabytes.txt")));
    // A second hard link makes the save write the file over itself.
    const auto linkedPeak = [&] {
        const QString second = linked + QStringLiteral(".second");
        {
            QFile f(linked);
            f.open(QIODevice::WriteOnly);
        }
        QFile::remove(second);
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(second).constData());
        const double peak = peakMB(linked);
        QFile::remove(second);
        return peak;
    };
    std::printf("peak memory of a 100 MB save, its process: written over itself %.0f MB, replacing the file %.0f MB\n",
                linkedPeak(), copyRoad);
}

void measurePastedNumber()
{
    QLineEdit *field = MW()->CombiEditNumStd1()->EditNumC()->EF();
    const QString digits(32767, u'9');
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
        MW()->CombiEditNumStd1()->SetValue(0.5);
        field->selectAll();
        QElapsedTimer t;
        t.start();
        field->insert(digits);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("check a pasted 32,767-digit number in the volume box: median %.2f ms  target < 100 ms\n",
                median(ms));
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
    const bool startUpOnly = argc > 1 && qstrcmp(argv[1], "--start-up") == 0;

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Velantoris::App app(argc, argv);
    MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &) { return 1; });
    measureStartupAgainstBareWindow();
    if (startUpOnly)
        return 0;
    measureStartup(QCoreApplication::applicationFilePath(), false);
    measureStartup(QCoreApplication::applicationFilePath(), true);
    {
        LocalHttpServer slowFeed;
        LocalHttpServer::Response late{200, "<rss version=\"2.0\"><channel></channel></rss>", "application/rss+xml"};
        late.delayMs = 10000;
        slowFeed.setResponse("/appcast.xml", late);
        measureStartup(QCoreApplication::applicationFilePath(), false, slowFeed.url("/appcast.xml"));
    }
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    QTemporaryDir dir;
    measureDocuments(dir, "72-character lines",
                     "Velantoris reads the document aloud, line after line, without a pause.\n");
    measureDocuments(dir, "1000-character paragraphs",
                     QByteArray("Velantoris reads the document aloud, sentence after sentence. ").repeated(16) + "\n");
    measurePreferences(dir);
    measurePreferencesDialog();
    measurePrinting(dir);
    measureSplash();
    measurePastedNumber();
    measureSaveMemory(dir);
    return 0;
}
