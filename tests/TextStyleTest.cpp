// Fitting a text to its fixed-size control: the text ends up whole in the control's room,
// whether the control was on screen when the text was set or was shown only later.
#include "controls/TextStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

namespace {

const QString LongText = QStringLiteral("Anregungen und Anmerkungen schreiben Sie bitte an:");
const QString ShortText = QStringLiteral("Ok");

// The room the control draws its text in.
int room(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->contentsRect().width();
    auto *button = qobject_cast<QAbstractButton *>(w);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool box = qobject_cast<QCheckBox *>(button) != nullptr;
    return button->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button).width();
}

QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return qobject_cast<QAbstractButton *>(w)->text();
}

void setTextOf(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else
        qobject_cast<QAbstractButton *>(w)->setText(text);
}

void fit(QWidget *w, int pointSize)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        TextStyle::FitLabel(label, pointSize);
    else
        TextStyle::FitButton(qobject_cast<QAbstractButton *>(w), pointSize);
}

bool fits(QWidget *w)
{
    return QFontMetrics(w->font()).horizontalAdvance(textOf(w)) <= room(w);
}

} // namespace

class TextStyleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    QWidget *m_control = nullptr;

    static void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("label") << QStringLiteral("label");
        QTest::newRow("push button") << QStringLiteral("button");
        QTest::newRow("check box") << QStringLiteral("box");
    }

private Q_SLOTS:
    void init()
    {
        QFETCH(QString, kind);
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 100);
        if (kind == QLatin1String("label"))
            m_control = new QLabel(m_window.get());
        else if (kind == QLatin1String("button"))
            m_control = new QPushButton(m_window.get());
        else if (kind == QLatin1String("text box"))
            m_control = new QPlainTextEdit(m_window.get());
        else if (kind == QLatin1String("popup"))
            m_control = new QComboBox(m_window.get());
        else
            m_control = new QCheckBox(m_window.get());
        m_control->setGeometry(10, 10, 250, 24);
    }

    void cleanup()
    {
        m_window.reset();
        m_control = nullptr;
    }

    void textSetWhileHiddenFitsWhenShown_data() { kinds_data(); }
    void textSetWhileHiddenFitsWhenShown()
    {
        setTextOf(m_control, LongText);
        fit(m_control, 11);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY2(fits(m_control), qPrintable(QStringLiteral("%1 pt").arg(m_control->font().pointSize())));
        QVERIFY(m_control->font().pointSize() < 11);
    }

    // The text that counts is the last one fitted before the control is shown: a short
    // caption that replaced a long one keeps the size asked for.
    void latestTextBeforeShowingCounts_data() { kinds_data(); }
    void latestTextBeforeShowingCounts()
    {
        setTextOf(m_control, LongText);
        fit(m_control, 11);
        setTextOf(m_control, ShortText);
        fit(m_control, 11);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_control->font().pointSize(), 11);
    }

    // A change of language while the window is open: the new text fits at once, and a
    // hide and show later does not bring back the size of an earlier text.
    void textChangedWhileShownFitsAtOnce_data() { kinds_data(); }
    void textChangedWhileShownFitsAtOnce()
    {
        setTextOf(m_control, ShortText);
        fit(m_control, 11);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_control->font().pointSize(), 11);

        setTextOf(m_control, LongText);
        fit(m_control, 11);
        QVERIFY(fits(m_control));
        QVERIFY(m_control->font().pointSize() < 11);
        const int fitted = m_control->font().pointSize();
        m_window->hide();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_control->font().pointSize(), fitted);
    }

    // A control hidden inside an open window waits for its own showing.
    void hiddenControlOfOpenWindowFitsWhenShown_data() { kinds_data(); }
    void hiddenControlOfOpenWindowFitsWhenShown()
    {
        m_control->hide();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        setTextOf(m_control, LongText);
        fit(m_control, 11);
        m_control->show();
        QVERIFY(fits(m_control));
        QVERIFY(m_control->font().pointSize() < 11);
    }

    // A font given while the window is closed is the one it opens with, and one given while
    // it is open applies at once; the later of two given while closed wins.
    void fontGivenWhileHiddenIsShown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text box") << QStringLiteral("text box");
        QTest::newRow("popup") << QStringLiteral("popup");
    }
    void fontGivenWhileHiddenIsShown()
    {
        QFont first = m_control->font();
        first.setPointSize(17);
        QFont second = first;
        second.setPointSize(15);
        second.setItalic(true);
        TextStyle::SetFontWhenShown(m_control, first);
        TextStyle::SetFontWhenShown(m_control, second);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_control->font().pointSize(), 15);
        QVERIFY(m_control->font().italic());

        TextStyle::SetFontWhenShown(m_control, first);
        QCOMPARE(m_control->font().pointSize(), 17);
        m_window->hide();
        m_window->show();
        QCOMPARE(m_control->font().pointSize(), 17);
    }
};

QTEST_MAIN(TextStyleTest)
#include "TextStyleTest.moc"
