// The numeric field: character-by-character validation in both modes, bound messages in
// the interface language, what is reported and what is not, arrow steps, geometry.
#include "controls/CEditNum.h"
#include "controls/TFont.h"
#include "localisation/DivivBasic.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/sound/SystemBeep.h"
#include "platform/system/Exceptions.h"
#include "support/Reports.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>


// init and cleanup run around every test function and every data row, so each row starts in
// English with no beeps counted and no boxes recorded.
class CEditNumTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void validation_data();
    void validation();
    void typingIsValidatedKeyByKey_data();
    void typingIsValidatedKeyByKey();
    void pastedTextLosesOneRefusedCharacterPerChange();
    void boundMessages_data();
    void boundMessages();
    void typingTowardsTheMinimumRefusesThenAccepts();
    void valueEqualToABoundIsAccepted();
    void boundMessageComesBeforeLaterCharacters();
    void hugeIntegerMeetsTheMaximum();
    void pastedLongNumbers_data();
    void pastedLongNumbers();
    void emptiedFieldReportsZero();
    void freshFieldReportsItsFirstValueEvenZero();
    void unknownLanguageKeepsLastTexts();
    void activationReloadsTheLanguage();
    void setValueNeitherValidatesNorReports();
    void setValueMakesTheShownValueTheKnownOne();
    void setValueClearsTheRefusalColour();
    void steps_data();
    void steps();
    void realStepReportsTheShownValue();
    void stepIsStoredAsAbsoluteValue();
    void resizeGeometry_data();
    void resizeGeometry();
    void opensAsItsTextBox();
    void activationMeasuresAgain();
    void textColourLastsUntilTheNextChange();
    void fontRecord();

private:
    CEditNum *makeField();
    void type(const QString &keys);

    // Owns the window and, through Qt parenting, the field inside it. Replacing or resetting it
    // deletes the field.
    std::unique_ptr<QWidget> m_window;
    // Does not own the field; it points into m_window's children.
    CEditNum *m_field = nullptr;
    // Records every ValueChanged emission. reported() turns these into the list of values compared
    // against the Reports columns.
    std::unique_ptr<QSignalSpy> m_reports;
    // Texts of the message boxes the field asked for, collected by the responder set in init
    // instead of showing modal boxes.
    QStringList m_boxes;
};

namespace {

QColor textColour(const CEditNum *f)
{
    // Reads the Text colour of the inner line edit, where a refused value shows red.
    return f->EF()->palette().color(QPalette::Text);
}

QColor standardTextColour()
{
    // The application's standard text colour, which the field must return to once a change is
    // accepted or a value is set.
    return QApplication::palette().color(QPalette::Text);
}
} // namespace

void CEditNumTest::init()
{
    // Fixes the default locale so number texts do not depend on the machine running the tests.
    QLocale::setDefault(QLocale::c());
    DivivBasic::Langage = 0;
    // The beep counter is global, so it is zeroed here and every test counts only its own beeps.
    SystemBeep::resetCount();
    m_boxes.clear();
    // Each box request is recorded and answered with Ok at once, so a bound message never blocks
    // the test.
    MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
        m_boxes << r.text;
        return int(MessageBoxSeam::Ok);
    });
}

void CEditNumTest::cleanup()
{
    // The spy goes first, before the window that owns the field it watches.
    m_reports.reset();
    m_window.reset();
    m_field = nullptr;
    // An empty responder removes this test's capture so it cannot be reached after the test object
    // is done.
    MessageBoxSeam::setBoxResponder({});
    DivivBasic::Langage = 0;
}

// A field in a shown window, opened in the current interface language.
CEditNum *CEditNumTest::makeField()
{
    // A second call in one test deletes the previous field, so pointers to it must not be used
    // afterwards.
    m_reports.reset();
    m_window = std::make_unique<QWidget>();
    m_window->resize(200, 100);
    m_field = new CEditNum(m_window.get());
    // The window is shown and exposed so focus and key events behave as in real use. A window that
    // is not exposed gives only a warning, not a failure.
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("window not exposed");
    m_field->EF()->setFocus();
    // The spy starts after the field is built, so reports from opening are not counted.
    m_reports = std::make_unique<QSignalSpy>(m_field, &CEditNum::ValueChanged);
    return m_field;
}

void CEditNumTest::type(const QString &keys)
{
    // keyClicks sends one press and release per character, so each character is a separate change
    // to validate.
    QTest::keyClicks(m_field->EF(), keys);
}

void CEditNumTest::validation_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The caret is checked only on refused rows, where it marks the position of the character that
    // was cut.
    QTest::addColumn<int>("caret"); // -1: not looked at
    // An empty Reports list means the change was refused and nothing was reported.
    QTest::addColumn<Reports>("reports");

    // Real mode: optional sign, digits, one mark, optional exponent, and every prefix.
    QTest::newRow("real number") << true << "0.5" << "0.5" << -1 << Reports{0.5};
    QTest::newRow("lone minus") << true << "-" << "-" << -1 << Reports{0.0};
    QTest::newRow("lone mark") << true << "." << "." << -1 << Reports{0.0};
    QTest::newRow("exponent letter") << true << "1e" << "1e" << -1 << Reports{1.0};
    QTest::newRow("exponent sign") << true << "1e-" << "1e-" << -1 << Reports{1.0};
    QTest::newRow("exponent") << true << "2.5e2" << "2.5e2" << -1 << Reports{250.0};
    QTest::newRow("no integer part") << true << ".5" << ".5" << -1 << Reports{0.5};
    QTest::newRow("signed mark") << true << "-.5" << "-.5" << -1 << Reports{-0.5};
    // A comma is taken as the decimal mark as well as a point: "1,5" gives 1.5.
    QTest::newRow("comma mark") << true << "1,5" << "1,5" << -1 << Reports{1.5};
    QTest::newRow("sign then exponent letter") << true << "+e" << "+e" << -1 << Reports{0.0};
    // Only the first refused character is removed and the caret is placed where it was. For
    // "1.2.3" the second point at index 3 goes, leaving "1.23" with the caret at 3, though that
    // remainder is never checked.
    QTest::newRow("second mark cut") << true << "1.2.3" << "1.23" << 3 << Reports{};
    QTest::newRow("letter cut") << true << "12a" << "12" << 2 << Reports{};
    QTest::newRow("second exponent cut") << true << "1e5e" << "1e5" << 3 << Reports{};
    QTest::newRow("exponent first cut") << true << "e1" << "1" << 0 << Reports{};
    QTest::newRow("mark after exponent cut") << true << "1e5.0" << "1e50" << 3 << Reports{};
    // The emoji is a pair of UTF-16 units, and both are removed together: "1", emoji, "2" becomes
    // "12" with the caret at 1.
    QTest::newRow("emoji cut whole") << true << QString::fromUtf8("1\xF0\x9F\x98\x80" "2") << "12" << 1 << Reports{};
    // Integer mode: optional sign and digits.
    QTest::newRow("integer") << false << "12" << "12" << -1 << Reports{12.0};
    QTest::newRow("integer lone minus") << false << "-" << "-" << -1 << Reports{0.0};
    QTest::newRow("integer plus") << false << "+7" << "+7" << -1 << Reports{7.0};
    // In integer mode a point or an exponent letter is refused: "1.5" becomes "15".
    QTest::newRow("integer point cut") << false << "1.5" << "15" << 1 << Reports{};
    QTest::newRow("integer exponent cut") << false << "1e3" << "13" << 1 << Reports{};
    QTest::newRow("integer second sign cut") << false << "--1" << "-1" << 1 << Reports{};
}

// A text written by the program is validated like a typed one.
void CEditNumTest::validation()
{
    QFETCH(bool, real);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, caret);
    QFETCH(Reports, reports);
    CEditNum *f = makeField();
    // A value unlike any in the rows is set first, so a refused change can be seen to leave it
    // untouched.
    if (real)
        f->SetValue(1234.5);
    else
        f->SetValue(qint32(9999));
    const double before = f->GetValue();

    f->EF()->setText(text);
    QCOMPARE(f->EF()->text(), shown);
    if (caret >= 0)
        QCOMPARE(f->EF()->cursorPosition(), caret);
    QCOMPARE(reported(*m_reports), reports);
    // Exactly one beep for a refused change and none for an accepted one.
    QCOMPARE(SystemBeep::count(), reports.isEmpty() ? 1 : 0);
    // A refused change keeps the earlier value, and an accepted one takes the last reported value.
    QCOMPARE(f->GetValue(), reports.isEmpty() ? before : reports.last());
    // No bounds are set here, so a box never appears.
    QVERIFY(m_boxes.isEmpty());
}

void CEditNumTest::typingIsValidatedKeyByKey_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<int>("beeps");
    // Each key is one change; an unchanged value is not reported again.
    QTest::newRow("volume") << true << "0.7" << "0.7" << Reports{0.0, 0.7} << 0;
    // The 'x' is refused with one beep and leaves "0."; the reports are those of "0.7".
    QTest::newRow("volume with a slip") << true << "0.x7" << "0.7" << Reports{0.0, 0.7} << 1;
    // "1" and "12" are reported, 'a' is refused with a beep, then "123" is reported.
    QTest::newRow("size") << false << "12a3" << "123" << Reports{1.0, 12.0, 123.0} << 1;
    QTest::newRow("size with a point") << false << "1.5" << "15" << Reports{1.0, 15.0} << 1;
}

void CEditNumTest::typingIsValidatedKeyByKey()
{
    QFETCH(bool, real);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(Reports, reports);
    QFETCH(int, beeps);
    CEditNum *f = makeField();
    if (real)
        f->SetValue(0.5);
    else
        f->SetValue(qint32(72));
    f->EF()->selectAll(); // the first key replaces the shown value
    type(keys);
    QCOMPARE(f->EF()->text(), shown);
    QCOMPARE(reported(*m_reports), reports);
    QCOMPARE(SystemBeep::count(), beeps);
    // The known value is always the last reported one.
    QCOMPARE(f->GetValue(), reports.last());
}

void CEditNumTest::pastedTextLosesOneRefusedCharacterPerChange()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(5));
    // Only the first refused character, 'a', goes. The 'b' stays in "12b" and the change is still
    // refused, so the value remains 5.
    f->EF()->setText(QStringLiteral("1a2b"));
    QCOMPARE(f->EF()->text(), QStringLiteral("12b"));
    QCOMPARE(f->EF()->cursorPosition(), 1);
    QCOMPARE(SystemBeep::count(), 1);
    QCOMPARE(f->GetValue(), 5.0);

    // The next change validates the whole text again and cuts the next one.
    f->EF()->end(false);
    // "12b3" is validated as a whole, and its 'b' at index 2 is cut. That change is refused too,
    // so nothing is reported.
    type(QStringLiteral("3"));
    QCOMPARE(f->EF()->text(), QStringLiteral("123"));
    QCOMPARE(SystemBeep::count(), 2);
    QVERIFY(m_reports->isEmpty());
    QCOMPARE(f->GetValue(), 5.0);
}

void CEditNumTest::boundMessages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("real");
    QTest::addColumn<bool>("belowMinimum");
    QTest::addColumn<QString>("message");

    // The templates are indexed by the interface language: 0 English, 1 French, 2 German. %1 is
    // the entered value and %2 the bound.
    const QString below[] = {QStringLiteral("The value (%1) is less than the minimum allowed (%2)"),
                             QStringLiteral("La valeur (%1) est inférieure au minimum permis (%2)"),
                             QStringLiteral("Der Wert (%1) ist kleiner als die minimal zulässige (%2)")};
    const QString above[] = {QStringLiteral("The value (%1) is greater than the maximum allowed (%2)"),
                             QStringLiteral("La valeur (%1) est supérieure au maximum permis (%2)"),
                             QStringLiteral("Der Wert (%1) ist größer als die maximal erlaubte (%2)")};
    const char *names[] = {"English", "French", "German"};
    for (int lang = 0; lang < 3; ++lang) {
        // Integer mode 8..100 (the size box), real mode 0..1 (the volume box).
        QTest::addRow("%s, integer, below", names[lang]) << lang << false << true << below[lang].arg("5", "8");
        QTest::addRow("%s, integer, above", names[lang]) << lang << false << false << above[lang].arg("150", "100");
        QTest::addRow("%s, real, below", names[lang])
            << lang << true << true << below[lang].arg("-5.000000e-1", "0.000000e+0");
        QTest::addRow("%s, real, above", names[lang])
            << lang << true << false << above[lang].arg("1.500000e+0", "1.000000e+0");
    }
}

void CEditNumTest::boundMessages()
{
    QFETCH(int, language);
    QFETCH(bool, real);
    QFETCH(bool, belowMinimum);
    QFETCH(QString, message);
    DivivBasic::Langage = language; // read when the field opens
    CEditNum *f = makeField();
    if (real) {
        f->SetValue(0.5);
        f->SetMinValue(0.0);
        f->SetMaxValue(1.0);
    } else {
        f->SetValue(qint32(72));
        f->SetMinValue(qint32(8));
        f->SetMaxValue(qint32(100));
    }

    // Each text lies just outside the chosen bounds: below the minimum or above the maximum.
    f->EF()->setText(real ? (belowMinimum ? "-0.5" : "1.5") : (belowMinimum ? "5" : "150"));
    // Exactly one box, with the text in the language read when the field opened.
    QCOMPARE(m_boxes, QStringList{message});
    // Apart from the box, a bound refusal turns the text red, beeps once and reports nothing.
    QCOMPARE(textColour(f), QColor(255, 0, 0));
    QCOMPARE(SystemBeep::count(), 1);
    QVERIFY(m_reports->isEmpty());
    QCOMPARE(f->GetValue(), real ? 0.5 : 72.0); // the refused text is not taken
}

void CEditNumTest::typingTowardsTheMinimumRefusesThenAccepts()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMinValue(qint32(8));
    f->SetMaxValue(qint32(100));
    f->EF()->selectAll();
    // "1" is a prefix of the valid 12 but is below 8, so it is refused with a box. It is not cut
    // from the text, though.
    type(QStringLiteral("1"));
    QCOMPARE(m_boxes, QStringList{QStringLiteral("The value (1) is less than the minimum allowed (8)")});
    QCOMPARE(textColour(f), QColor(255, 0, 0));
    QCOMPARE(SystemBeep::count(), 1);
    QVERIFY(m_reports->isEmpty());

    // The '2' makes "12", which lies inside the bounds. No new box appears, the colour returns to
    // standard and 12 is reported.
    type(QStringLiteral("2"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(textColour(f), standardTextColour());
    QCOMPARE(reported(*m_reports), Reports{12.0});
    QCOMPARE(f->GetValue(), 12.0);
}

void CEditNumTest::valueEqualToABoundIsAccepted()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMinValue(qint32(8));
    f->SetMaxValue(qint32(100));
    // The bounds are inclusive: 8 and 100 in integer mode, 0 and 1 in real mode are all accepted.
    f->EF()->setText(QStringLiteral("8"));
    f->EF()->setText(QStringLiteral("100"));
    // SetValue with a double puts the field in real mode before the real bounds are set. Because
    // 0.5 becomes the known value, the later "1" is a change.
    f->SetValue(0.5);
    f->SetMinValue(0.0);
    f->SetMaxValue(1.0);
    f->EF()->setText(QStringLiteral("1"));
    f->EF()->setText(QStringLiteral("0"));
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(reported(*m_reports), (Reports{8.0, 100.0, 1.0, 0.0}));
}

void CEditNumTest::boundMessageComesBeforeLaterCharacters()
{
    // The bounds are checked as soon as the first character passes, on the whole text.
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMinValue(qint32(8));
    // The bound refusal for '5' ends the check, so the 'x' is neither cut nor beeped for: the text
    // stays "5x" with a single beep.
    f->EF()->setText(QStringLiteral("5x"));
    QCOMPARE(m_boxes, QStringList{QStringLiteral("The value (5) is less than the minimum allowed (8)")});
    QCOMPARE(f->EF()->text(), QStringLiteral("5x"));
    QCOMPARE(SystemBeep::count(), 1);
}

void CEditNumTest::hugeIntegerMeetsTheMaximum()
{
    // Beyond the Int32 range the number counts as the range's end: refused by a maximum,
    // never wrapped round to a small or negative number that would pass.
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMaxValue(qint32(100));
    f->SetStep(qint32(1));
    f->EF()->setText(QStringLiteral("4294967396")); // 2^32 + 100
    // The message shows the clamped 2147483647, not the typed number.
    QCOMPARE(m_boxes, QStringList{QStringLiteral(
                          "The value (2147483647) is greater than the maximum allowed (100)")});
    QVERIFY(m_reports->isEmpty());

    // Without bounds a step at the top of the range stays there.
    CEditNum *g = makeField();
    g->SetValue(std::numeric_limits<qint32>::max());
    g->SetStep(qint32(1));
    // At the qint32 maximum, max plus one would overflow, but the step leaves the text unchanged.
    g->Increase();
    QCOMPARE(g->EF()->text(), QStringLiteral("2147483647"));
}

// A long pasted number (a line edit holds up to 32,767 characters) is checked against the
// bounds once per change, with the same outcome as a short one.
void CEditNumTest::pastedLongNumbers_data()
{
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("reports");
    // 32,767 nines fill the line edit exactly, so none are lost on insertion.
    const QString digits(32767, u'9');
    // The integer column is false here, so the field is in real mode with bounds 0 to 1. The nines
    // overflow a double, and the message shows "inf".
    QTest::newRow("real, above the maximum")
        << false << digits << QStringList{QStringLiteral("The value (inf) is greater than the maximum allowed (1.000000e+0)")}
        << digits << 1 << 0;
    // In integer mode the same nines are clamped to 2147483647 and refused by the maximum 100.
    QTest::newRow("integer, above the maximum")
        << true << digits << QStringList{QStringLiteral("The value (2147483647) is greater than the maximum allowed (100)")}
        << digits << 1 << 0;
    // "0." plus 32,765 fives is 32,767 characters, lies between 0 and 1, and is accepted with one
    // report and no beep.
    const QString fraction = QStringLiteral("0.") + QString(32765, u'5');
    QTest::newRow("real, inside the bounds") << false << fraction << QStringList{} << fraction << 0 << 1;
    // Here 32,764 fives are followed by an 'x'. The 'x' is the one refused character and is cut,
    // with one beep and no report.
    const QString refused = QStringLiteral("0.") + QString(32764, u'5') + u'x';
    QTest::newRow("real, a refused last character")
        << false << refused << QStringList{} << refused.chopped(1) << 1 << 0;
}

void CEditNumTest::pastedLongNumbers()
{
    QFETCH(bool, integer);
    QFETCH(QString, text);
    QFETCH(QStringList, boxes);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    QFETCH(int, reports);
    CEditNum *f = makeField();
    if (integer) {
        f->SetValue(qint32(72));
        f->SetMinValue(qint32(8));
        f->SetMaxValue(qint32(100));
    } else {
        f->SetValue(0.5);
        f->SetMinValue(0.0);
        f->SetMaxValue(1.0);
    }
    f->EF()->selectAll();
    // insert replaces the selection in a single change, as a paste does.
    f->EF()->insert(text);
    QCOMPARE(m_boxes, boxes);
    QCOMPARE(f->EF()->text(), shown);
    QCOMPARE(SystemBeep::count(), beeps);
    QCOMPARE(m_reports->size(), reports);
}

void CEditNumTest::emptiedFieldReportsZero()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMinValue(qint32(8)); // an empty text is never checked against the bounds
    // An empty text reads as 0 and is reported, though it is below the minimum, with no box and no
    // beep.
    f->EF()->clear();
    QCOMPARE(reported(*m_reports), Reports{0.0});
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(SystemBeep::count(), 0);
    QCOMPARE(f->GetValue(), 0.0);

    // Emptied again after "-" (also 0): nothing new to report.
    f->EF()->setText(QStringLiteral("-"));
    f->EF()->clear();
    QCOMPARE(reported(*m_reports), Reports{0.0});
}

void CEditNumTest::freshFieldReportsItsFirstValueEvenZero()
{
    CEditNum *f = makeField();
    // A new field knows no value yet, so even a first 0 counts as a change.
    type(QStringLiteral("0"));
    QCOMPARE(reported(*m_reports), Reports{0.0});
    Q_UNUSED(f);
}

void CEditNumTest::unknownLanguageKeepsLastTexts()
{
    DivivBasic::Langage = 1;
    CEditNum *f = makeField();
    // 7 is not a known language. SetLangage then keeps the French texts loaded when the field
    // opened.
    DivivBasic::Langage = 7;
    f->SetLangage();
    f->SetValue(qint32(72));
    f->SetMinValue(qint32(8));
    f->EF()->setText(QStringLiteral("5"));
    QCOMPARE(m_boxes, QStringList{QStringLiteral("La valeur (5) est inférieure au minimum permis (8)")});

    // Never a known language: the message is the two numbers and the closing parenthesis.
    m_boxes.clear();
    DivivBasic::Langage = 9;
    CEditNum *g = makeField();
    g->SetValue(qint32(72));
    g->SetMinValue(qint32(8));
    g->EF()->setText(QStringLiteral("5"));
    // The numbers are joined with the closing parenthesis and none of the template text: "5" and
    // "8" give "58)".
    QCOMPARE(m_boxes, QStringList{QStringLiteral("58)")});
}

void CEditNumTest::activationReloadsTheLanguage()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMaxValue(qint32(100));
    // Changing the global language alone does not reach a field that is already open.
    DivivBasic::Langage = 2;
    f->EF()->setText(QStringLiteral("150")); // not activated since: still English
    // An activation event sent straight to the field reloads its texts in the current language,
    // here German.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f, &activate);
    f->EF()->setText(QStringLiteral("200"));
    QCOMPARE(m_boxes, (QStringList{QStringLiteral("The value (150) is greater than the maximum allowed (100)"),
                                   QStringLiteral("Der Wert (200) ist größer als die maximal erlaubte (100)")}));
}

void CEditNumTest::setValueNeitherValidatesNorReports()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMaxValue(qint32(100));
    // SetValue skips validation and the bound check entirely.
    f->SetValue(qint32(150)); // out of bounds: shown and stored all the same
    QCOMPARE(f->EF()->text(), QStringLiteral("150"));
    QCOMPARE(f->GetValue(), 150.0);
    f->SetValue(0.5); // real mode, in the display pattern
    QCOMPARE(f->EF()->text(), QStringLiteral("0.5"));
    f->SetMinValue(0.0);
    f->SetMaxValue(1.0);
    // None of these setters validates, reports, beeps or changes the colour.
    f->SetStep(0.1);
    QVERIFY(m_reports->isEmpty());
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(SystemBeep::count(), 0);
    QCOMPARE(textColour(f), standardTextColour());
}

void CEditNumTest::setValueMakesTheShownValueTheKnownOne()
{
    // The owner that set a value knows it: a return to the value reported before that is
    // a change, and re-entering the shown value is none.
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetStep(qint32(1));
    // Increase steps from 72 to 73 and reports it.
    f->Increase();
    QCOMPARE(reported(*m_reports), Reports{73.0});
    // Setting 72 again makes it the known value, so the next step reports 73 once more although 73
    // was the last report.
    f->SetValue(qint32(72));
    f->Increase();
    QCOMPARE(reported(*m_reports), (Reports{73.0, 73.0}));

    f->SetValue(0.5);
    f->EF()->end(false);
    // "0.50" reads as the known 0.5, so it is not reported.
    type(QStringLiteral("0")); // "0.50"
    QCOMPARE(reported(*m_reports), (Reports{73.0, 73.0}));
}

void CEditNumTest::setValueClearsTheRefusalColour()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(72));
    f->SetMaxValue(qint32(100));
    // The refused "150" turns red; only the later SetValue brings the standard colour back.
    f->EF()->setText(QStringLiteral("150"));
    QCOMPARE(textColour(f), QColor(255, 0, 0));
    f->SetValue(qint32(72));
    QCOMPARE(textColour(f), standardTextColour());
}

void CEditNumTest::steps_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QString>("start");  // text in the field before stepping
    QTest::addColumn<int>("ups");        // negative: down steps
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<double>("value");
    // The volume box: 0.0 to 1.0 by 0.1.
    QTest::newRow("volume up to the maximum")
        << true << "0.5" << 6 << "1.0" << Reports{0.6, 0.7, 0.8, 0.9, 1.0} << 1.0;
    // From 0.2, three down steps give 0.1, then 0.0, then stay at the minimum.
    QTest::newRow("volume down to the minimum") << true << "0.2" << -3 << "0.0" << Reports{0.1, 0.0} << 0.0;
    // The size box: 8 to 100 by 1.
    QTest::newRow("size at the maximum") << false << "100" << 1 << "100" << Reports{} << 100.0;
    QTest::newRow("size at the minimum") << false << "8" << -1 << "8" << Reports{} << 8.0;
    QTest::newRow("size up") << false << "72" << 2 << "74" << Reports{73.0, 74.0} << 74.0;
    // From an empty field one step gives the minimum, 8.
    QTest::newRow("size from empty") << false << "" << 1 << "8" << Reports{8.0} << 8.0;
    // The step starts from the shown text, 150, not the known 72, and is held at the maximum 100.
    // That differs from 72, so it is reported.
    QTest::newRow("size from a refused value") << false << "150" << 1 << "100" << Reports{100.0} << 100.0;
}

void CEditNumTest::steps()
{
    QFETCH(bool, real);
    QFETCH(QString, start);
    QFETCH(int, ups);
    QFETCH(QString, shown);
    QFETCH(Reports, reports);
    QFETCH(double, value);
    CEditNum *f = makeField();
    if (real) {
        f->SetValue(0.5);
        f->SetMinValue(0.0);
        f->SetMaxValue(1.0);
        f->SetStep(0.1);
    } else {
        f->SetValue(qint32(72));
        f->SetMinValue(qint32(8));
        f->SetMaxValue(qint32(100));
        f->SetStep(qint32(1));
    }
    f->EF()->setText(start);
    // The reports from setting the start text are dropped, leaving only those of the steps.
    m_reports->clear();
    for (int i = 0; i < std::abs(ups); ++i)
        ups > 0 ? f->Increase() : f->Decrease();
    QCOMPARE(f->EF()->text(), shown);
    QCOMPARE(reported(*m_reports), reports);
    QCOMPARE(f->GetValue(), value);
    // An accepted step restores the standard colour even after a refused start text.
    QCOMPARE(textColour(f), standardTextColour());
}

void CEditNumTest::realStepReportsTheShownValue()
{
    CEditNum *f = makeField();
    f->SetValue(0.7);
    f->SetStep(0.1);
    // 0.7 + 0.1 in binary floating point falls just below 0.8, and is shown as "0.8".
    f->Increase();
    QCOMPARE(f->EF()->text(), QStringLiteral("0.8"));
    QCOMPARE(reported(*m_reports), Reports{0.8});
    // The value keeps the computed sum, just below 0.8; the next step starts from the text.
    QCOMPARE(f->GetValue(), 0.7 + 0.1);
    QVERIFY(f->GetValue() != 0.8);
    // The step starts from the text 0.8, giving 0.9 rather than a second inexact sum.
    f->Increase();
    QCOMPARE(reported(*m_reports), (Reports{0.8, 0.9}));

    // With a minimum above the maximum the step writes the minimum, which is refused.
    CEditNum *g = makeField();
    g->SetValue(qint32(7));
    g->SetMinValue(qint32(10));
    g->SetMaxValue(qint32(5));
    g->SetStep(qint32(1));
    // The minimum 10 is written although it exceeds the maximum 5. The value takes 10, but the
    // text is then refused with one box and no report.
    g->Increase();
    QCOMPARE(g->EF()->text(), QStringLiteral("10"));
    QCOMPARE(g->GetValue(), 10.0);
    QVERIFY(m_reports->isEmpty());
    QCOMPARE(m_boxes.size(), 1);

    // Double bounds in integer mode raise the flags but the Int32 bounds (0) apply.
    m_boxes.clear();
    CEditNum *h = makeField();
    h->SetValue(qint32(3));
    // The double setters do not change the Int32 bounds, which stay 0. So 3 plus one step is held
    // at the maximum 0.
    h->SetMinValue(0.0);
    h->SetMaxValue(1.0);
    h->SetStep(qint32(1));
    h->Increase();
    QCOMPARE(h->EF()->text(), QStringLiteral("0"));
    QCOMPARE(h->GetValue(), 0.0);
}

void CEditNumTest::stepIsStoredAsAbsoluteValue()
{
    CEditNum *f = makeField();
    f->SetStep(-0.1);
    f->SetStep(qint32(-1));
    // Both steps are kept positive: -0.1 is stored as 0.1 and -1 as 1.
    QCOMPARE(f->DPas, 0.1);
    QCOMPARE(f->IPas, 1);
}

void CEditNumTest::resizeGeometry_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("expectedMargin");
    // A margin below 5 is raised to 5; a larger one such as 8 is kept.
    QTest::newRow("outline form") << 4 << 5;
    QTest::newRow("plain form") << 0 << 5;
    QTest::newRow("wide") << 8 << 8;
}

void CEditNumTest::resizeGeometry()
{
    QFETCH(int, margin);
    QFETCH(int, expectedMargin);
    CEditNum *f = makeField();
    f->Resize(margin, 50);
    // The edit height is 1.5 times the font's line height, cut to a whole number.
    const int height = int(1.5 * QFontMetrics(f->EF()->font()).height());
    QCOMPARE(f->Margin, expectedMargin);
    // The inner edit sits one margin in from the top left, with the requested width.
    QCOMPARE(f->EF()->geometry(), QRect(expectedMargin, expectedMargin, 50, height));
    // The outer size adds the margin on both sides in each direction.
    QCOMPARE(f->size(), QSize(50 + 2 * expectedMargin, height + 2 * expectedMargin));
}

void CEditNumTest::opensAsItsTextBox()
{
    // Not shown: an activation would measure it again.
    auto field = std::make_unique<CEditNum>();
    CEditNum *f = field.get();
    QCOMPARE(f->Margin, 0);
    // Before any Resize the field is exactly its 80 by 22 text box, with no margin.
    QCOMPARE(f->size(), QSize(80, 22));
    QCOMPARE(f->EF()->geometry(), QRect(0, 0, 80, 22));
    // The display pattern has one required decimal after the point, as in the "1.0" and "0.0" of
    // the volume steps.
    QCOMPARE(f->AFormat, QStringLiteral("-###.0##"));
    QVERIFY(f->EF()->alignment() & Qt::AlignHCenter);
    QCOMPARE(f->EF()->palette().color(QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(f->EF()->font().family(), QApplication::font().family());
}

void CEditNumTest::activationMeasuresAgain()
{
    CEditNum *f = makeField();
    f->Resize(0, 50);
    const QSize before = f->size();
    // Only the font grows here; the geometry waits for an activation.
    f->SetTextSize(30); // styles do not resize by themselves
    QCOMPARE(f->size(), before);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f, &activate);
    // Activation recomputes the height from the new font and keeps the width.
    QCOMPARE(f->EF()->height(), int(1.5 * QFontMetrics(f->EF()->font()).height()));
    QVERIFY(f->height() > before.height());
    QCOMPARE(f->width(), before.width());
}

void CEditNumTest::textColourLastsUntilTheNextChange()
{
    CEditNum *f = makeField();
    f->SetValue(qint32(1));
    f->SetTextColor(QColor(0, 128, 0));
    // The background colour is recorded but not applied: the edit's base stays white.
    f->SetBackColor(QColor(10, 10, 10)); // recorded only
    QCOMPARE(textColour(f), QColor(0, 128, 0));
    QCOMPARE(f->EF()->palette().color(QPalette::Base), QColor(255, 255, 255));
    // Any accepted change resets the text colour to standard, including one set by SetTextColor.
    f->EF()->setText(QStringLiteral("2"));
    QCOMPARE(textColour(f), standardTextColour());
}

void CEditNumTest::fontRecord()
{
    CEditNum *f = makeField();
    TFont font;
    // Init prepares the record before size, italic and colour are set on it.
    font.Init();
    font.Size = 16;
    font.Italic = true;
    font.Colour = QColor(0, 0, 255);
    // The record's size, italic and colour are applied; bold stays off.
    f->SetTextFont(&font);
    QCOMPARE(f->EF()->font().pointSize(), 16);
    QVERIFY(f->EF()->font().italic());
    QVERIFY(!f->EF()->font().bold());
    QCOMPARE(textColour(f), QColor(0, 0, 255));
    // A null record throws NilObjectException. The cast selects the pointer overload of
    // SetTextFont.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, f->SetTextFont(static_cast<const TFont *>(nullptr)));
}

// QTEST_MAIN creates a full QApplication, which widgets, palettes and fonts need.
QTEST_MAIN(CEditNumTest)
#include "CEditNumTest.moc"
