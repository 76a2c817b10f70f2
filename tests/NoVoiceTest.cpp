// A system without any voice: the list stays empty, the left column starts at the top, the
// no-voice message is shown and the application quits.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "controls/CombiEditNumStd.h"
#include "platform/Canvas.h"
#include "platform/ListBox.h"
#include "platform/NSSpeechSynthesizerMBS.h"
#include "support/MessageBoxRecorder.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class NoVoiceTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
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
    // The synthesizer reads its voices from an empty data folder: no voice installed.
    QTemporaryDir empty;
    NSSpeechSynthesizerMBS::setDataPathForTesting(empty.path());
    qputenv("LANG", "en_US.UTF-8");
    Velantoris::App app(argc, argv);
    NoVoiceTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "NoVoiceTest.moc"
