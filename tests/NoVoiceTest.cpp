// A system without any voice: the list stays empty, the left column starts at the top, the
// no-voice message is shown and the application quits.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "controls/CombiEditNumStd.h"
#include "platform/speech/NSSpeechSynthesizerMBS.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"
#include "support/MessageBoxRecorder.h"

#include <QLabel>
#include <QPrinter>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

class NoVoiceTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    // What the start-up had done when it said that there is no voice.
    bool splashShownAtMessage = false;
    bool pageSetupTakenAtMessage = false;
    bool titledAtMessage = false;

private Q_SLOTS:
    void initTestCase()
    {
        MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
            splashShownAtMessage = SplashScreen()->isVisible() && SplashScreen()->TimerSplash()->isActive();
            pageSetupTakenAtMessage = App()->HPixelsPerMM > 0 && App()->VirtualPaperWidthInit_InPixels > 0;
            titledAtMessage = MW()->windowTitle() == Velantoris::App::TitleText();
            boxes.boxes.append(r);
            return 1;
        });
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        boxes.install();
    }

    void theMessageComesAfterTheSplashAndThePageSetup()
    {
        QVERIFY(splashShownAtMessage);
        QVERIFY(pageSetupTakenAtMessage);
        QVERIFY(titledAtMessage);
    }

    void emptyListAndTopOfTheColumn()
    {
        Velantoris::MW *w = MW();
        QCOMPARE(w->LBVoice()->ListCount(), 0);
        QCOMPARE(w->LBVoice()->height(), 0);
        QCOMPARE(w->LabelLangue()->y(), 14);
        QCOMPARE(w->Infos()->y(), 54);
        QCOMPARE(w->CnvsLire()->y(), 84);
        QCOMPARE(w->CnvsStop()->y(), 214);
        QCOMPARE(w->CombiEditNumStd1()->y(), 352);
        QVERIFY(DivivMabo::DontHasVoices);
        QCOMPARE(DivivMabo::NbrVisiblesRows, 0);
    }

    void messageThenQuit()
    {
        QCOMPARE(boxes.boxTexts(), QStringList{DivivMabo::StrHasNoVoices});
        QCOMPARE(DivivMabo::StrHasNoVoices, QStringLiteral("Sorry, your system has no voice tools."));
        QCOMPARE(MW()->LBVoice()->ListIndex(), -1);
        // The quit request takes effect once the event loop runs.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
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
        NoVoiceTest tc;
        return QTest::qExec(&tc, argc, argv);
    }());
}

#include "NoVoiceTest.moc"
