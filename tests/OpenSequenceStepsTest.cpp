// One start-up in which three steps stop at a message box: the preferences file cannot be
// read (its place is taken by a folder), the update framework is missing beside the
// executable, and the system has no voice. At each box the test notes what the window,
// the menus and the globals show, and checks that every step's effect is there after the
// steps before it and not before.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "controls/CombiEditNumStd.h"
#include "localisation/DivivBasic.h"
#include "platform/network/NetworkInterfaces.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/system/ProcessEnd.h"
#include "platform/updater/SUUpdaterMBS.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"
#include "support/MessageBoxRecorder.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <iterator>
#include <string_view>

namespace {

// The steps of App::Event_Open (app/AppOpen.cpp) in their order, each by the words its
// comment there opens with.
constexpr const char *steps[] = {
    "The version text",
    "The start-up state",
    "The splash backdrop",
    "The recent-files submenu",
    "The main window's place",
    "The preferences file's place",
    "The first defaults",
    "The system's language",
    "The second defaults",
    "The preferences file read",
    "The print scale",
    "The recent files and the language from the file",
    "The splash window's greeting",
    "The default page setup",
    "The printable size",
    "The network addresses",
    "The main window's title and its fresh state",
    "The new document",
    "The volume box",
    "The update framework",
    "The no-voice quit",
    "The voice chosen by name",
    "The saved voice's greeting",
    "The items that need text",
    "The first Read readied",
};
constexpr int stepCount = int(std::size(steps));

// A step's place in the order.
constexpr int step(std::string_view name)
{
    for (int i = 0; i < stepCount; ++i) {
        if (steps[i] == name)
            return i;
    }
    throw "no such step"; // a name that is not in the list does not compile
}

// Where the sequence stands at a snapshot: the step that showed the box, or before and after.
constexpr int Before = -1;
constexpr int ReadingStep = step("The preferences file read");
constexpr int UpdateStep = step("The update framework");
constexpr int NoVoiceStep = step("The no-voice quit");
constexpr int After = stepCount;

QString stepName(int s)
{
    if (s == Before)
        return QStringLiteral("before");
    if (s == After)
        return QStringLiteral("after");
    return s >= 0 && s < stepCount ? QString::fromLatin1(steps[s]) : QStringLiteral("no step");
}

struct Snapshot {
    int step = Before;
    QString box;
    QVariantMap seen;
};

// What each observable step leaves, by the step that sets it.
struct Effect {
    const char *name;
    int step;
};
const Effect effects[] = {
    {"Tools menu hidden", step("The start-up state")},
    {"window size", step("The main window's place")},
    {"preferences file path", step("The preferences file's place")},
    {"language texts", step("The system's language")},
    {"scale", step("The print scale")},
    {"splash shown", step("The splash window's greeting")},
    {"splash text", step("The splash window's greeting")},
    {"splash timer", step("The splash window's greeting")},
    {"page setup", step("The default page setup")},
    {"virtual paper", step("The printable size")},
    {"network address", step("The network addresses")},
    {"window title", step("The main window's title and its fresh state")},
    {"Save item", step("The main window's title and its fresh state")},
    {"Show/hide tools item", step("The main window's title and its fresh state")},
    {"text size", step("The main window's title and its fresh state")},
    {"document name", step("The new document")},
    {"Desktop folder", step("The new document")},
    {"volume box", step("The volume box")},
    {"Save As item", step("The items that need text")},
    {"Read picture", step("The items that need text")},
    {"Stop picture", step("The items that need text")},
};

QVariantMap look()
{
    Velantoris::App *app = App();
    Velantoris::MW *mw = MW();
    Velantoris::SplashScreen *splash = SplashScreen();
    QVariantMap m;
    m["Tools menu hidden"] = !MenuTools()->isVisible();
    // The size only: the offscreen platform may still shift the window by its frame.
    m["window size"] = mw->size();
    m["preferences file path"] = app->PrefFile;
    m["language texts"] = DivivBasic::StrWelcome;
    m["scale"] = app->Scale;
    m["splash shown"] = splash->isVisible();
    m["splash text"] = splash->STSplash()->text();
    m["splash timer"] = splash->TimerSplash()->isActive();
    // The sizes of the page setup; the printer itself comes later, from the print server.
    m["page setup"] = app->HPixelsPerMM > 0;
    m["virtual paper"] = app->VirtualPaperWidthInit_InPixels;
    m["network address"] = app->IPAdress;
    m["window title"] = mw->windowTitle();
    m["Save item"] = MenuSave()->isVisible();
    m["Show/hide tools item"] = MenuShowHideTools()->isVisible();
    m["text size"] = mw->TA()->font().pointSize();
    m["document name"] = DivivMabo::CurrentFileName;
    m["Desktop folder"] = DivivMabo::InitialDirectory ? DivivMabo::InitialDirectory->path() : QString();
    m["volume box"] = mw->CombiEditNumStd1()->GetValue();
    m["Save As item"] = MenuSaveAs()->isVisible();
    m["Read picture"] = mw->CnvsLire()->isVisible();
    m["Stop picture"] = mw->CnvsStop()->isVisible();
    return m;
}

int stepOf(const QString &box)
{
    if (box == DivivMabo::StrHasNoVoices)
        return NoVoiceStep;
    if (box == SparkleModule::StrSparkleInitError)
        return UpdateStep;
    if (box.startsWith(QStringLiteral("MacPrefsVelantoris.txt")))
        return ReadingStep;
    return -1;
}

} // namespace

class OpenSequenceStepsTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QTemporaryDir bundle; // holds no update framework
    QList<Snapshot> snapshots;
    // The update framework as the update step's box finds it: being tried.
    bool frameworkTriedAtItsBox = false;
    bool frameworkOnAtReading = true;

    const Snapshot &at(int step) const
    {
        for (const Snapshot &s : snapshots)
            if (s.step == step)
                return s;
        static const Snapshot none{-2, {}, {}};
        return none;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The preferences file's place is taken by a folder: it exists but cannot be read,
        // and the rewrite after the read error fails too.
        const QString prefs = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                  .filePath(QStringLiteral("Brunelvast/MacPrefsVelantoris.txt"));
        QVERIFY(QDir().mkpath(prefs));
        QVERIFY(bundle.isValid());
        SUUpdaterMBS::setExecutableFolderForTesting(bundle.path());
        // One known network interface, so that the address the About box shows is ours.
        NetworkInterfaces::setInterfacesProvider([] {
            NetworkInterfaces::Interface i;
            i.name = QStringLiteral("eth7");
            i.ipAddress = QStringLiteral("10.1.2.3");
            i.hardwareAddress = QStringLiteral("AA:BB:CC:DD:EE:FF");
            i.netmask = QStringLiteral("255.255.255.0");
            i.up = true;
            return QList<NetworkInterfaces::Interface>{i};
        });

        Velantoris::StartUpRoutine(*App());
        // Another text size and the Read and Stop pictures shown, so that the steps that
        // set them leave something to see.
        QFont font = MW()->TA()->font();
        font.setPointSize(11);
        MW()->TA()->setFont(font);
        MW()->CnvsLire()->setVisible(true);
        MW()->CnvsStop()->setVisible(true);
        snapshots.append({Before, {}, look()});
        MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
            const int step = stepOf(r.text);
            if (step == ReadingStep)
                frameworkOnAtReading = SparkleModule::gSparkleOn;
            if (step == UpdateStep)
                frameworkTriedAtItsBox = SparkleModule::gSparkleOn && !SparkleModule::Sparkle;
            snapshots.append({step, r.text, look()});
            boxes.boxes.append(r);
            return 1;
        });
        App()->Event_Open();
        boxes.install();
        snapshots.append({After, {}, look()});
        NetworkInterfaces::setInterfacesProvider({});
    }

    void theBoxesComeInTheOrderOfTheirSteps()
    {
        QStringList seen;
        for (const Snapshot &s : snapshots)
            seen.append(stepName(s.step));
        // Two at the reading step: the read error, then the rewrite that cannot replace a folder.
        const QStringList expected{stepName(Before), stepName(ReadingStep), stepName(ReadingStep),
                                   stepName(UpdateStep), stepName(NoVoiceStep), stepName(After)};
        QCOMPARE(seen, expected);
        QCOMPARE(snapshots.at(1).box, QStringLiteral("MacPrefsVelantoris.txt. ") + DivivBasic::ReadFileError);
        QCOMPARE(snapshots.at(3).box, QStringLiteral("Failed to initialize Sparkle"));
        QCOMPARE(snapshots.at(4).box, QStringLiteral("Sorry, your system has no voice tools."));
    }

    void eachStepShowsOnlyAfterTheStepsBeforeIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("step");
        for (const Effect &e : effects)
            QTest::addRow("%s (%s)", e.name, steps[e.step]) << QString::fromLatin1(e.name) << e.step;
    }

    void eachStepShowsOnlyAfterTheStepsBeforeIt()
    {
        QFETCH(QString, name);
        QFETCH(int, step);
        const QVariant before = at(Before).seen.value(name);
        const QVariant after = at(After).seen.value(name);
        // Otherwise the step would leave nothing to see.
        QVERIFY2(before != after, qPrintable(before.toString()));
        for (const Snapshot &s : snapshots) {
            if (s.step == Before || s.step == After)
                continue;
            const QVariant seen = s.seen.value(name);
            const QVariant expected = step < s.step ? after : before;
            QVERIFY2(seen == expected,
                     qPrintable(QStringLiteral("at the box \"%1\" (%2): %3 instead of %4")
                                    .arg(s.box, stepName(s.step), seen.toString(), expected.toString())));
        }
    }

    void theUpdateFrameworkIsTriedAtItsOwnStep()
    {
        QVERIFY(!frameworkOnAtReading);
        QVERIFY(frameworkTriedAtItsBox);
        QVERIFY(!SparkleModule::gSparkleOn);
        QVERIFY(!SparkleModule::Sparkle);
    }

    void theFinalState()
    {
        const QVariantMap &end = at(After).seen;
        QVERIFY(end["Tools menu hidden"].toBool());
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QCOMPARE(end["window size"].toSize(), QSize(area.width(), area.height() - 20));
        QVERIFY(end["preferences file path"].toString().endsWith(QStringLiteral("/Brunelvast/MacPrefsVelantoris.txt")));
        QCOMPARE(end["language texts"].toString(), QStringLiteral("Wellcome in"));
        // The defaults stay in force after the file could not be read.
        QCOMPARE(end["scale"].toDouble(), 135.0 / 500.0);
        QVERIFY(end["splash shown"].toBool());
        QCOMPARE(end["splash text"].toString(), QStringLiteral("Wellcome in\nVelantoris  ") + Velantoris::App::VersionText() + QStringLiteral(" !"));
        QVERIFY(end["splash timer"].toBool());
        QVERIFY(end["page setup"].toBool());
        QVERIFY(end["virtual paper"].toInt() > 0);
        QCOMPARE(end["network address"].toString(), QStringLiteral("10.1.2.3"));
        QCOMPARE(end["window title"].toString(), Velantoris::App::TitleText());
        QVERIFY(!end["Save item"].toBool());
        QVERIFY(!end["Show/hide tools item"].toBool());
        QCOMPARE(end["text size"].toInt(), 72);
        QCOMPARE(end["document name"].toString(), QStringLiteral("Sans_Titre.txt"));
        QCOMPARE(end["Desktop folder"].toString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(end["volume box"].toDouble(), 0.5);
        QVERIFY(!end["Save As item"].toBool());
        QVERIFY(!end["Read picture"].toBool());
        QVERIFY(!end["Stop picture"].toBool());
        // No voice: none selected.
        QCOMPARE(MW()->LBVoice()->ListCount(), 0);
        QCOMPARE(MW()->LBVoice()->ListIndex(), -1);
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        // The synthesizer reads its voices from an empty data folder: no voice installed.
        QTemporaryDir empty;
        NSSpeechSynthesizerMBS::setDataPathForTesting(empty.path());
        qputenv("LANG", "en_US.UTF-8");
        Velantoris::App app(argc, argv);
        OpenSequenceStepsTest tc;
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "OpenSequenceStepsTest.moc"
