// A document of one long paragraph (1 MB, no line break) open in the main window: the window
// answers while it stands idle with its cursor blinking and while it is read and stopped
// again and again, and the text stays exactly as it was read.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "platform/files/FolderItem.h"
#include "platform/system/ProcessEnd.h"
#include "platform/widgets/Canvas.h"
#include "support/EventLoopStopMeter.h"
#include "support/MessageBoxRecorder.h"
#include "support/PrivateSoundServer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

namespace {
// Work in one stop of the event loop beyond this is a stall: ten times what a blink of the
// cursor costs. A wait of the window's own (a sleep, a blocking wait for another thread or
// for the sound server) is no work: on the wall clock, a stop beyond the longest the
// machine makes (its waits for a processor and its pauses) is a stall too. The measurement
// is cut into windows a little longer than the cursor's blink (on and off, a second) and
// than a Read and its Stop: a stall of the window's own making comes back at every blink
// or Read, in every window, and counts only when it comes back in most of them; a pause of
// the host, which a thread's processor time counts as work, lands in a few.
constexpr qint64 kStallWorkMs = 25;
constexpr qint64 kStallWallMs = 200;
constexpr int kWindowMs = 1200;
constexpr double kStalledShare = 0.7;
constexpr int kIdleMs = 6000;
constexpr int kReadings = 20;

QString oneLongParagraph()
{
    const QString sentence = QStringLiteral("A long paragraph that never breaks its line, read aloud from end to end. ");
    QString text = sentence.repeated(1024 * 1024 / sentence.size() + 1);
    text.truncate(1024 * 1024);
    return text;
}
} // namespace

class LongParagraphTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;
    QTemporaryDir m_dir;
    QString m_text;

    static QPlainTextEdit *area() { return MW()->TA(); }
    static void clickRead() { QTest::mouseClick(MW()->CnvsLire(), Qt::LeftButton); }
    static void clickStop() { QTest::mouseClick(MW()->CnvsStop(), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        m_text = oneLongParagraph();
        const QString path = m_dir.filePath(QStringLiteral("paragraph.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(m_text.toUtf8()), qint64(m_text.size()));
        file.close();
        App()->ReadThisFile(FolderItem(path));
        QTRY_COMPARE(area()->document()->characterCount(), int(m_text.size()) + 1);
        // The cursor blinks only in the focused text area of the active window.
        MW()->activateWindow();
        area()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(MW()));
        QTRY_VERIFY(area()->hasFocus());
    }

    void init() { boxes.clear(); }

    void theWindowAnswers_data()
    {
        QTest::addColumn<QTextCursor::MoveOperation>("cursorAt");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("readings");
        QTest::newRow("idle, cursor at the start") << QTextCursor::Start << 0 << 0;
        QTest::newRow("idle, cursor at the end") << QTextCursor::End << 0 << 0;
        QTest::newRow("idle, a selection shown") << QTextCursor::Start << 5000 << 0;
        QTest::newRow("reading the whole text") << QTextCursor::Start << 0 << kReadings;
        QTest::newRow("reading a selection") << QTextCursor::Start << 5000 << kReadings;
    }
    void theWindowAnswers()
    {
        QFETCH(QTextCursor::MoveOperation, cursorAt);
        QFETCH(int, selected);
        QFETCH(int, readings);
        QTextCursor cursor(area()->document());
        cursor.movePosition(cursorAt);
        cursor.movePosition(cursorAt == QTextCursor::End ? QTextCursor::Left : QTextCursor::Right,
                            QTextCursor::KeepAnchor, selected);
        area()->setTextCursor(cursor);
        area()->ensureCursorVisible();
        QTest::qWait(200);

        EventLoopStopMeter meter;
        meter.setWindowMs(kWindowMs);
        meter.start();
        if (readings == 0) {
            QTest::qWait(kIdleMs);
        } else {
            for (int i = 0; i < readings; ++i) {
                clickRead();
                QTest::qWait(300);
                clickStop();
                QTest::qWait(200);
            }
        }
        meter.stop();
        qInfo("%s", qPrintable(meter.figures()));

        QCOMPARE(boxes.boxTexts(), QStringList());
        // The wall clock adds whatever else the machine runs, and each Read waits for the
        // sound server to open a stream: the tight bound is on the work done in one stop,
        // the wall clock's is above what the machine adds.
        QVERIFY2(!meter.stallRepeats(kStallWorkMs, EventLoopStopMeter::Work, kStalledShare),
                 qPrintable(meter.figures()));
        QVERIFY2(!meter.stallRepeats(kStallWallMs, EventLoopStopMeter::Wall, kStalledShare),
                 qPrintable(meter.figures()));
        QCOMPARE(area()->document()->blockCount(), 1);
        QVERIFY(area()->toPlainText() == m_text);
    }
};

int main(int argc, char **argv)
{
    // Ends as the application does, once everything made here is gone.
    return ProcessEnd::endProcess([&] {
        // A sound server of the test's own: the readings disturb no test that listens to one.
        PrivateSoundServer server;
        if (!server.start()) {
            qCritical("%s", qPrintable(server.errorString()));
            return 1;
        }
        server.use();
        Velantoris::App app(argc, argv);
        LongParagraphTest test;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&test, argc, argv);
    }());
}

#include "LongParagraphTest.moc"
