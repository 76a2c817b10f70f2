// The up/down arrows: each half raises its own event, once per click, at the small size
// the spin box gives them.
#include "platform/widgets/UpDownArrows.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

class UpDownArrowsTest : public QObject {
    Q_OBJECT
private slots:
    void eachHalfRaisesItsOwnEvent_data();
    void eachHalfRaisesItsOwnEvent();
    void buttonsShareTheHeight();
};

void UpDownArrowsTest::eachHalfRaisesItsOwnEvent_data()
{
    QTest::addColumn<bool>("upper");
    QTest::newRow("upper half") << true;
    QTest::newRow("lower half") << false;
}

void UpDownArrowsTest::eachHalfRaisesItsOwnEvent()
{
    QFETCH(bool, upper);
    UpDownArrows arrows;
    arrows.resize(11, 23);
    arrows.show();
    QVERIFY(QTest::qWaitForWindowExposed(&arrows));
    QSignalSpy up(&arrows, &UpDownArrows::Up);
    QSignalSpy down(&arrows, &UpDownArrows::Down);

    // A click at a point of the widget, as the user makes it, reaches the half under it.
    const QPoint at(5, upper ? 3 : 19);
    QWidget *target = arrows.childAt(at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&arrows, at));
    QCOMPARE(up.count(), upper ? 1 : 0);
    QCOMPARE(down.count(), upper ? 0 : 1);
}

void UpDownArrowsTest::buttonsShareTheHeight()
{
    UpDownArrows arrows;
    arrows.resize(11, 23);
    arrows.show();
    QVERIFY(QTest::qWaitForWindowExposed(&arrows));
    QCOMPARE(arrows.upButton()->geometry(), QRect(0, 0, 11, 11));
    QCOMPARE(arrows.downButton()->geometry(), QRect(0, 11, 11, 12));
    arrows.resize(20, 40);
    QCOMPARE(arrows.downButton()->geometry(), QRect(0, 20, 20, 20));
}

QTEST_MAIN(UpDownArrowsTest)
#include "UpDownArrowsTest.moc"
