// A wait for a server on the GUI thread: while it runs, the user's keys, clicks and the
// commands bound to keys are held back, while a window's close and the Quit command come
// through; everything goes through again once the outermost wait is over. Abandoned (as a
// quit does), every wait ends, and so does each one begun later, until the waits resume.
#include "platform/system/NestedWait.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {
// A window that counts its closes and keeps open.
class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};

// Runs what inside a wait, then ends the wait.
void insideAWait(const std::function<void()> &what)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        what();
        loop.quit();
    });
    NestedWait::run(loop);
}
} // namespace

class NestedWaitTest : public QObject {
    Q_OBJECT

private:
    Window window;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QAction *print = nullptr;
    QAction *quit = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit;
        button = new QPushButton(QStringLiteral("Read"));
        layout->addWidget(edit);
        layout->addWidget(button);
        print = new QAction(QStringLiteral("Print"), &window);
        print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
        quit = new QAction(QStringLiteral("Quit"), &window);
        quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        quit->setMenuRole(QAction::QuitRole);
        window.addActions({print, quit});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    void inputHeldBackCloseAndQuitThrough()
    {
        QSignalSpy printed(print, &QAction::triggered);
        QSignalSpy quitted(quit, &QAction::triggered);
        QSignalSpy clicked(button, &QPushButton::clicked);
        edit->clear();
        window.closes = 0;
        bool waiting = false;
        int level = -1;
        insideAWait([&] {
            waiting = NestedWait::running();
            level = NestedWait::outerLoopLevel();
            QTest::keyClicks(edit, QStringLiteral("abc"));
            QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
            QCloseEvent close;
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        });
        QVERIFY(waiting);
        QCOMPARE(level, 0); // entered from no event loop, as a test function runs
        QCOMPARE(edit->text(), QString());
        QCOMPARE(printed.size(), 0);
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(quitted.size(), 1);
        QCOMPARE(window.closes, 1);
        QVERIFY(!NestedWait::running());
    }

    void everythingThroughAfterTheOutermostWait()
    {
        QSignalSpy printed(print, &QAction::triggered);
        edit->clear();
        int innerLevel = -1;
        insideAWait([&] {
            insideAWait([&] { innerLevel = NestedWait::outerLoopLevel(); });
            // Still inside the outer wait.
            QTest::keyClicks(edit, QStringLiteral("held"));
        });
        QCOMPARE(innerLevel, 0); // the outermost wait's
        QCOMPARE(edit->text(), QString());
        QTest::keyClicks(edit, QStringLiteral("typed"));
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("typed"));
        QCOMPARE(printed.size(), 1);
    }

    void abandonedWaitsEndUntilResumed()
    {
        // Waits with no end of their own but a watchdog: abandoned from inside the inner one,
        // the inner and the outer one end, and one begun afterwards ends at once.
        bool watchdogFired = false;
        const auto watched = [&](QEventLoop &loop) {
            QTimer::singleShot(10000, &loop, [&] {
                watchdogFired = true;
                loop.quit();
            });
        };
        bool innerWaited = true, laterWaited = true, outerWaited = true, abandonedInside = false;
        QEventLoop outer;
        watched(outer);
        QTimer::singleShot(0, &outer, [&] {
            QEventLoop inner;
            watched(inner);
            QTimer::singleShot(0, &inner, [] { NestedWait::abandon(); });
            innerWaited = NestedWait::run(inner);
            QEventLoop later;
            watched(later);
            laterWaited = NestedWait::run(later);
            abandonedInside = NestedWait::abandoned();
        });
        outerWaited = NestedWait::run(outer);
        QVERIFY(!watchdogFired);
        QVERIFY(!innerWaited);
        QVERIFY(!laterWaited);
        QVERIFY(!outerWaited);
        QVERIFY(abandonedInside);
        QVERIFY(!NestedWait::running());

        // Resumed: a wait runs until its own end again, and says so.
        NestedWait::resume();
        QVERIFY(!NestedWait::abandoned());
        bool ranInside = false;
        QEventLoop again;
        watched(again);
        QTimer::singleShot(0, &again, [&] {
            ranInside = NestedWait::running();
            again.quit();
        });
        QVERIFY(NestedWait::run(again));
        QVERIFY(ranInside);
        QVERIFY(!watchdogFired);
    }

    void levelOfTheLoopThatWaits()
    {
        // A command delivered by a running event loop waits one level below it.
        int level = -1;
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            insideAWait([&] { level = NestedWait::outerLoopLevel(); });
            outer.quit();
        });
        outer.exec();
        QCOMPARE(level, 1);
    }
};

QTEST_MAIN(NestedWaitTest)
#include "NestedWaitTest.moc"
