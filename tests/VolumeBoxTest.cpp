// The main window's volume box against the test sound server: starting leaves the system
// volume alone, the arrows set it and sound the click, and refused entries change nothing.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/STText.h"
#include "platform/sound/Sound.h"
#include "platform/widgets/UpDownArrows.h"
#include "support/Pactl.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "support/MonitorRecorder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Runs "pactl set-sink-volume @DEFAULT_SINK@ 37%" for 37; the result is whether pactl reported
// success.
bool setDefaultSinkPercent(int percent)
{
    bool ok = false;
    pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QString::number(percent) + u'%'},
          &ok);
    return ok;
}

CombiEditNumStd *volumeBox()
{
    return MW()->CombiEditNumStd1();
}

// The line edit inside the box's numeric edit, where the value is shown and typed.
QLineEdit *field()
{
    return volumeBox()->EditNumC()->EF();
}

void clickArrow(bool up)
{
    UpDownArrows *arrows = volumeBox()->ArrowUDC();
    // A real mouse click through QTest, so the arrow reacts as it would to the user.
    QTest::mouseClick(up ? arrows->upButton() : arrows->downButton(), Qt::LeftButton);
}

// Every channel of the default sink is at that percentage (the volume is set on a thread
// of its own, so callers wait for it).
bool sinkAt(int percent)
{
    // An empty reading returns false, because all_of over an empty list would be true and would
    // count a missing sink as reached.
    const QList<int> percents = defaultSinkPercents();
    return !percents.isEmpty()
           && std::all_of(percents.cbegin(), percents.cend(), [percent](int p) { return p == percent; });
}

// Tests compare this count before and after an action, so earlier plays do not matter.
qint64 clicksPlayed()
{
    return click()->playCount();
}
} // namespace

class VolumeBoxTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    // Per-channel percentages from before the test; only the first is restored at the end.
    QList<int> m_before;

private Q_SLOTS:
    void initTestCase()
    {
        bool ok = false;
        // "info" only checks that a sound server answers.
        pactl({QStringLiteral("info")}, &ok);
        if (!ok)
            QSKIP("No sound server answers: run through scripts/test.sh, which starts one.");
        m_before = defaultSinkPercents();
        // A volume that the box's start value 0.5 is not, to see that starting leaves it.
        QVERIFY(setDefaultSinkPercent(37));
        QVERIFY(!defaultSinkPercents().isEmpty());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(MW()->isVisible());
        QVERIFY(click() != nullptr);
    }

    void cleanupTestCase()
    {
        // With no earlier reading there is nothing to restore, so the volume is left as it is.
        if (!m_before.isEmpty())
            setDefaultSinkPercent(m_before.first());
    }

    // Runs before each test function and each data row, so box checks only see that step's
    // messages.
    void init() { boxes.clear(); }

    void startShowsHalfAndLeavesTheSystemVolume()
    {
        QCOMPARE(field()->text(), QStringLiteral("0.5"));
        QCOMPARE(volumeBox()->GetValue(), 0.5);
        QCOMPARE(DivivMabo::SoundVolume, 0.5);
        QCOMPARE(volumeBox()->STTextC()->ST()->text(), QStringLiteral("Volume du son"));
        for (int percent : defaultSinkPercents())
            QCOMPARE(percent, 37);
        // Showing the start value plays no click.
        QCOMPARE(clicksPlayed(), 0);
    }

    void upArrowSetsTheSystemVolumeAndClicks()
    {
        const qint64 before = clicksPlayed();
        // The recorder starts before the click so the sound is captured.
        MonitorRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
        clickArrow(true);
        // One up step adds 0.1: 0.5 becomes 0.6, and the sink should reach 60%.
        QCOMPARE(field()->text(), QStringLiteral("0.6"));
        QCOMPARE(DivivMabo::SoundVolume, 0.6);
        // The sink is set on its own thread, so this polls for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(sinkAt(60), 10000);
        QCOMPARE(clicksPlayed(), before + 1);
        QVERIFY(boxes.boxes.isEmpty());
        // The click is heard (it goes out once the click's own connection is ready).
        QTest::qWait(2000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
        QVERIFY2(recorder.peakAmplitude() > MonitorRecorder::kDefaultThreshold,
                 qPrintable(QString::number(recorder.peakAmplitude())));
    }

    // Down to silence one step at a time, each step heard; one more click stays there.
    void downArrowStopsAtZero()
    {
        // Runs after the up-arrow test, from 0.6: six steps reach 0; the bound of 10 stops the
        // loop if zero is never reached.
        for (int i = 0; i < 10 && volumeBox()->GetValue() > 0.0; ++i) {
            const qint64 before = clicksPlayed();
            clickArrow(false);
            QCOMPARE(clicksPlayed(), before + 1);
        }
        QCOMPARE(volumeBox()->GetValue(), 0.0);
        QCOMPARE(DivivMabo::SoundVolume, 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(sinkAt(0), 10000);

        // One more down click at zero must change neither the text nor the volume, and must play
        // no click.
        const QString shown = field()->text();
        const qint64 before = clicksPlayed();
        clickArrow(false);
        QCOMPARE(field()->text(), shown);
        QCOMPARE(volumeBox()->GetValue(), 0.0);
        QCOMPARE(DivivMabo::SoundVolume, 0.0);
        for (int percent : defaultSinkPercents())
            QCOMPARE(percent, 0);
        QCOMPARE(clicksPlayed(), before);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void outOfRangeEntryIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("message");
        // The messages print both values in scientific form with six decimals; a typed entry goes
        // key by key, a pasted one through insert.
        QTest::newRow("typed 2") << "2" << true
                                 << "The value (2.000000e+0) is greater than the maximum allowed (1.000000e+0)";
        QTest::newRow("pasted 1.5") << "1.5" << false
                                    << "The value (1.500000e+0) is greater than the maximum allowed (1.000000e+0)";
        QTest::newRow("pasted -0.2") << "-0.2" << false
                                     << "The value (-2.000000e-1) is less than the minimum allowed (0.000000e+0)";
    }
    void outOfRangeEntryIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(bool, typed);
        QFETCH(QString, message);
        // From a volume the user set with the arrows.
        volumeBox()->SetValue(0.3);
        DivivMabo::SoundVolume = 0.3;
        QVERIFY(setDefaultSinkPercent(30));
        clickArrow(true);
        QCOMPARE(DivivMabo::SoundVolume, 0.4);
        QTRY_VERIFY_WITH_TIMEOUT(sinkAt(40), 10000);
        const qint64 before = clicksPlayed();

        field()->setFocus();
        // Selecting all first makes the entry replace the shown text instead of adding to it.
        field()->selectAll();
        if (typed)
            QTest::keyClicks(field(), entry);
        else
            field()->insert(entry);
        // Exactly one message, with the expected text.
        QCOMPARE(boxes.boxTexts(), QStringList{message});
        // After the refusal the box, the stored volume, the sink and the click count all keep
        // their values from before the entry.
        QCOMPARE(volumeBox()->GetValue(), 0.4);
        QCOMPARE(DivivMabo::SoundVolume, 0.4);
        for (int percent : defaultSinkPercents())
            QCOMPARE(percent, 40);
        QCOMPARE(clicksPlayed(), before);
    }
};

VELANTORIS_APP_TEST_MAIN(VolumeBoxTest)
#include "VolumeBoxTest.moc"
