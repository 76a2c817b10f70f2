// Prints how long the application takes to start, to open and save a large document, to
// write and read its preferences file, and to check a long number pasted into the volume
// box. Not a test: it measures and prints.
//
//   app_benchmark            all figures
// The start-up is measured in child processes of this program, from the moment the child
// is started to the moment its main window is shown with its voices.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/ListBox.h"
#include "platform/MessageBoxSeam.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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

// The child: starts like the application and reports when the window is shown.
int startupChild(int argc, char **argv)
{
    Velantoris::App app(argc, argv);
    MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &) { return 1; });
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    QTimer::singleShot(0, &app, [] {
        const bool shown = MW()->isVisible() && MW()->LBVoice()->ListCount() > 0;
        std::printf("%lld %d\n", static_cast<long long>(monotonicNs()), shown ? MW()->LBVoice()->ListCount() : -1);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

void measureStartup(const QString &self)
{
    std::vector<double> ms;
    int voices = 0;
    for (int run = 0; run < 7; ++run) {
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        const qint64 t0 = monotonicNs();
        child.start(self, {"--startup-child"});
        child.waitForFinished(30000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2 || fields.at(1).toInt() <= 0) {
            std::printf("start-up: the child did not show its window\n");
            return;
        }
        voices = fields.at(1).toInt();
        if (run > 0) // the first run warms the file cache
            ms.push_back((fields.at(0).toLongLong() - t0) / 1e6);
    }
    std::printf("start-up to main window shown with %d voices: median %.1f ms (min %.1f, max %.1f)  target < 300 ms\n",
                voices, median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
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
    std::vector<double> openMs, saveMs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        App()->ReadFile(FolderItem(source));
        QCoreApplication::processEvents();
        openMs.push_back(t.nsecsElapsed() / 1e6);
        MW()->TA()->appendPlainText(QStringLiteral("edited")); // a changed text is encoded anew
        t.restart();
        App()->WriteFile(FolderItem(dir.filePath(QStringLiteral("saved-%1.txt").arg(run))));
        saveMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("open a 10 MB document of %s: median %.1f ms  target < 500 ms\n", kind, median(openMs));
    std::printf("save a 10 MB document of %s: median %.1f ms  target < 500 ms\n", kind, median(saveMs));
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

// A number as long as a line edit holds (32,767 digits), pasted into the volume box: the
// field checks it and shows the bound message, answered at once here.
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

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Velantoris::App app(argc, argv);
    MessageBoxSeam::setBoxResponder([](const MessageBoxSeam::BoxRequest &) { return 1; });
    measureStartup(QCoreApplication::applicationFilePath());
    Velantoris::StartUpRoutine(app);
    app.Event_Open();
    QTemporaryDir dir;
    measureDocuments(dir, "72-character lines",
                     "Velantoris reads the document aloud, line after line, without a pause.\n");
    measureDocuments(dir, "1000-character paragraphs",
                     QByteArray("Velantoris reads the document aloud, sentence after sentence. ").repeated(16) + "\n");
    measurePreferences(dir);
    measurePastedNumber();
    return 0;
}
