// A dark desktop theme: the numeric fields force a white background and the captions a
// black text, so the colours they take from the theme must still be readable beside the
// ones they force. Readable: text and background differ in lightness by at least half the
// range.
#include "app/App.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/STText.h"
#include "localisation/WTextSize.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>

namespace {
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x23, 0x23, 0x23), light(0xF0, 0xF0, 0xF0);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, light);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, light);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

int contrast(const QColor &a, const QColor &b)
{
    return std::abs(a.lightness() - b.lightness());
}
} // namespace

class DarkPaletteTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

    // The number of a numeric box after a change it validated (the value it already had,
    // so that nothing is reported), and its caption, against what lies behind them.
    static void checkReadable(CombiEditNumStd *box, const QString &entry)
    {
        QLineEdit *field = box->EditNumC()->EF();
        field->selectAll();
        field->insert(entry);
        QCOMPARE(field->text(), entry);
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette p = field->palette();
            QVERIFY2(contrast(p.color(group, QPalette::Text), p.color(group, QPalette::Base)) >= 128,
                     qPrintable(p.color(group, QPalette::Text).name() + " on " + p.color(group, QPalette::Base).name()));
        }
        QLabel *caption = box->STTextC()->ST();
        QVERIFY(caption->autoFillBackground());
        const QPalette c = caption->palette();
        QVERIFY2(contrast(c.color(QPalette::WindowText), c.color(QPalette::Window)) >= 128,
                 qPrintable(c.color(QPalette::WindowText).name() + " on " + c.color(QPalette::Window).name()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(MW()->isVisible());
    }

    void volumeBox() { checkReadable(MW()->CombiEditNumStd1(), QStringLiteral("0.5")); }

    void textSizeBox()
    {
        Velantoris::WTextSize *d = ::WTextSize();
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        checkReadable(d->CombiEditNumStd1(), QStringLiteral("72"));
        d->hide();
    }

    // A theme changed while the application runs reaches the caption too.
    void themeChangedWhileRunning()
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        QApplication::setPalette(darkPalette());
        Velantoris::WTextSize *d = ::WTextSize();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        checkReadable(d->CombiEditNumStd1(), QStringLiteral("72"));
        d->hide();
    }
};

VELANTORIS_APP_TEST_MAIN(DarkPaletteTest)
#include "DarkPaletteTest.moc"
