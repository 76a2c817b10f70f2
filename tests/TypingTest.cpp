// Typing in the main window's text area, as quickly as a person types: every key is
// answered at once (the event loop never stops long, neither at a press nor between two),
// in a short text, in a paragraph taller than the window and in a long paragraph; and what
// was typed stands where it was typed. In a paragraph of a megabyte it is not answered at
// once yet.
#include "app/App.h"
#include "app/MW.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"
#include "support/EventLoopStopMeter.h"

#include <QTextCursor>
#include <QWindow>

namespace {
// Work in one stop of the event loop beyond this is a stall: a press and its repaint cost
// a few ms. A wait of the window's own (a sleep, a blocking wait) is no work: on the wall
// clock, a stop beyond the longest the machine makes (its waits for a processor, its
// pauses) is a stall too. Each window of the measurement holds kPressesPerWindow presses:
// a stall at every press, or at every few, comes back in every window, and counts only when
// it comes back in most of them; a pause of the host, which a thread's processor time
// counts as work, lands in a few.
constexpr qint64 kStallWorkMs = 25;
constexpr qint64 kStallWallMs = 200;
constexpr double kStalledShare = 0.7;
constexpr int kPresses = 60;
constexpr int kPressesPerWindow = 10;
constexpr int kPressGapMs = 100; // ten keys a second, a quick typist
const char kTyped[] = "typed in a hurry ";

QString paragraph(qsizetype size)
{
    const QString sentence = QStringLiteral("A paragraph that never breaks its line, typed into. ");
    QString text = sentence.repeated(size / sentence.size() + 1);
    text.truncate(size);
    return text;
}
} // namespace

class TypingTest : public QObject, private DocumentFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startDocuments();
        // Keys go to the focused text area of the active window, as the user's do.
        MW()->activateWindow();
        ta()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(MW()));
        QTRY_VERIFY(ta()->hasFocus());
    }

    void init() { resetDocuments(); }

    void everyKeyIsAnsweredAtOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typedAt");
        QTest::newRow("a short text, at its end") << QStringLiteral("A short text. ") << 14;
        QTest::newRow("a paragraph taller than the window, in its middle") << paragraph(2000) << 1000;
        QTest::newRow("a long paragraph, in its middle") << paragraph(16 * 1024) << 8 * 1024;
        QTest::newRow("a paragraph of a megabyte, in its middle") << paragraph(1024 * 1024) << 512 * 1024;
    }
    void everyKeyIsAnsweredAtOnce()
    {
        QFETCH(QString, text);
        QFETCH(int, typedAt);
        ta()->setPlainText(text);
        QTextCursor cursor(ta()->document());
        cursor.setPosition(typedAt);
        ta()->setTextCursor(cursor);
        ta()->ensureCursorVisible();
        QTest::qWait(200);
        QVERIFY(ta()->hasFocus());

        const QByteArray typed(kTyped);
        QString expected = text;
        EventLoopStopMeter meter;
        meter.start();
        for (int i = 0; i < kPresses; ++i) {
            const char key = typed.at(i % typed.size());
            // Through the window, as the window system hands a key over.
            QTest::keyClick(MW()->windowHandle(), key);
            expected.insert(typedAt + i, QLatin1Char(key));
            QTest::qWait(kPressGapMs);
            if ((i + 1) % kPressesPerWindow == 0 && i + 1 < kPresses)
                meter.nextWindow();
        }
        meter.stop();
        qInfo("%s", qPrintable(meter.figures()));

        // Each key lays its whole paragraph out again (Qt's text layout lays out a paragraph
        // whole): in a paragraph of a megabyte, some 0.2 s of work at every key.
        QEXPECT_FAIL("a paragraph of a megabyte, in its middle", "each key lays the whole paragraph out again", Abort);
        QVERIFY2(!meter.stallRepeats(kStallWorkMs, EventLoopStopMeter::Work, kStalledShare),
                 qPrintable(meter.figures()));
        QVERIFY2(!meter.stallRepeats(kStallWallMs, EventLoopStopMeter::Wall, kStalledShare),
                 qPrintable(meter.figures()));
        QVERIFY(ta()->toPlainText() == expected);
        QCOMPARE(ta()->textCursor().position(), typedAt + kPresses);
    }
};

VELANTORIS_APP_TEST_MAIN(TypingTest)
#include "TypingTest.moc"
