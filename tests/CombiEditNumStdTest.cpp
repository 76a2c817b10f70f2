// The labelled spin box: every arrangement of caption, field and arrows, the outline, and
// the contract of CValueChanged (the user's accepted changes only, never the owner's calls).
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/STText.h"
#include "controls/TFont.h"
#include "localisation/DivivBasic.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/sound/SystemBeep.h"
#include "platform/widgets/UpDownArrows.h"
#include "support/Reports.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QtMath>
#include <QSignalSpy>
#include <QTest>

#include <memory>


// Each test builds its boxes in a fresh 300 x 200 window made by init; the message boxes they
// would show are collected in m_boxes instead of shown, and m_reports spies on CValueChanged of
// the box made last.
class CombiEditNumStdTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layouts_data();
    void layouts();
    void partsHiddenUntilResize();
    void setTextAfterResizeDoesNotRearrange();
    void outline_data();
    void outline();

    void configuringReportsNothing();
    void arrowClicksStepAndReport_data();
    void arrowClicksStepAndReport();
    void typingReportsAcceptedValues();
    void refusedValueIsNotReported();
    void emptiedFieldReportsZero();
    void activationReloadsTheLanguage();
    void valueWithPattern();
    void styleForms();

private:
    CombiEditNumStd *makeBox();
    CombiEditNumStd *makeVolumeBox();
    CombiEditNumStd *makeSizeBox(qint32 size);
    void click(QAbstractButton *button, int times = 1);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QSignalSpy> m_reports;
    QStringList m_boxes;
    bool m_fourteenPixelLines = false;
};


void CombiEditNumStdTest::initTestCase()
{
    // The table of arrangements uses the sizes of the worked example: a field 31 high
    // (1.5 lines of 14 pixels + its margins of 5) for a text box 50 wide.
    QFont font = QApplication::font();
    // The condition is checked before each new size, so the starting font is kept if it already
    // gives 14; otherwise pixel sizes 6 to 39 are tried in turn, and the loop ends at the first
    // size that gives 14 or after 39.
    for (int px = 6; QFontMetrics(font).height() != 14 && px < 40; ++px)
        font.setPixelSize(px);
    // When no size gives 14 the flag stays false, the font is not installed and layouts skips each
    // of its rows, since the table's positions assume 14-pixel lines.
    m_fourteenPixelLines = QFontMetrics(font).height() == 14;
    if (m_fourteenPixelLines)
        QApplication::setFont(font);
}

void CombiEditNumStdTest::init()
{
    // The C locale makes the field show a point as decimal separator, so the volume box reads
    // "0.5" and typed values such as "0.7" parse the same on every machine.
    QLocale::setDefault(QLocale::c());
    // Language 0 is the one whose messages the tests compare in English;
    // activationReloadsTheLanguage sets other values and cleanup puts it back.
    DivivBasic::Langage = 0;
    SystemBeep::resetCount();
    m_boxes.clear();
    // The responder answers every message box at once with Ok, so no dialog waits for a user, and
    // records its text for the tests to compare.
    MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
        m_boxes << r.text;
        return int(MessageBoxSeam::Ok);
    });
    // A new window per test: each box is its child, so resetting the window in cleanup deletes the
    // boxes of that test.
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 200);
}

void CombiEditNumStdTest::cleanup()
{
    // The spy is released while the box it watches still exists, before the window deletes that
    // box.
    m_reports.reset();
    m_window.reset();
    // An empty responder undoes the one set in init.
    MessageBoxSeam::setBoxResponder({});
    DivivBasic::Langage = 0;
}

// A box in a shown window, as an owner creates it, with a spy on its event.
CombiEditNumStd *CombiEditNumStdTest::makeBox()
{
    auto *box = new CombiEditNumStd(m_window.get());
    m_window->show();
    // The box is made in a shown, exposed window, as on screen; a window that is not exposed only
    // warns, so the test still runs.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("window not exposed");
    // Each call replaces the spy, so in a test that makes two boxes only the second box's reports
    // are counted from then on.
    m_reports = std::make_unique<QSignalSpy>(box, &CombiEditNumStd::CValueChanged);
    return box;
}

// The main window's volume box.
CombiEditNumStd *CombiEditNumStdTest::makeVolumeBox()
{
    CombiEditNumStd *box = makeBox();
    // Caption place 3 puts the caption below the field and arrow side 0 puts the arrows on the
    // right, as in the layout table's "below, arrows right" rows.
    box->DispoLeg = 3;
    box->DispoArrow = 0;
    box->SetText(QStringLiteral("Volume du son"));
    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F));
    box->SetMinValue(0.0);
    box->SetMaxValue(1.0);
    box->SetStep(0.1);
    // Range 0 to 1 in steps of 0.1 from 0.5: five up clicks reach 1.0 and five down clicks reach
    // 0.0.
    box->SetValue(0.5);
    return box;
}

// The text-size dialog's size box.
CombiEditNumStd *CombiEditNumStdTest::makeSizeBox(qint32 size)
{
    CombiEditNumStd *box = makeBox();
    box->DispoLeg = 3;
    box->DispoArrow = 0;
    box->SetText(QStringLiteral("Font size"));
    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F));
    // The value is set once before the bounds and again after them; SetValue neither checks nor
    // reports, so neither call adds to m_reports.
    box->SetValue(size);
    box->SetMinValue(8);
    box->SetMaxValue(100);
    box->SetStep(1);
    box->SetValue(size);
    return box;
}

void CombiEditNumStdTest::click(QAbstractButton *button, int times)
{
    // One separate press and release per step, each on the button's centre.
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
}

void CombiEditNumStdTest::layouts_data()
{
    QTest::addColumn<int>("dispoLeg");
    QTest::addColumn<int>("dispoArrow");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("captionSize");
    QTest::addColumn<int>("arrowsHeight");
    QTest::addColumn<QPoint>("caption");
    QTest::addColumn<QPoint>("field");
    QTest::addColumn<QPoint>("arrows");
    QTest::addColumn<QSize>("box");
    // Field 60 x 31, arrows 11 wide: the row of field, gap and arrows is G = 74 wide.
    QTest::newRow("below, arrows right, wide caption")
        << 3 << 0 << 3 << QSize(90, 16) << 23 << QPoint(4, 35) << QPoint(12, 4) << QPoint(72, 8) << QSize(104, 56);
    // A caption narrower than the row G is centred under it: (74 - 60) / 2 = 7, so x = 4 + 7 = 11;
    // a wider caption instead shifts the row, as in the row above, (90 - 74) / 2 = 8 giving field
    // 12 and arrows 72.
    QTest::newRow("below, arrows right, narrow caption")
        << 3 << 0 << 3 << QSize(60, 16) << 23 << QPoint(11, 35) << QPoint(4, 4) << QPoint(64, 8) << QSize(91, 56);
    // With the caption as wide as G the box is the caption's width plus 14, 88, as the 90-wide
    // caption gives 104.
    QTest::newRow("caption exactly as wide as the row")
        << 3 << 0 << 3 << QSize(74, 16) << 23 << QPoint(4, 35) << QPoint(4, 4) << QPoint(64, 8) << QSize(88, 56);
    // One pixel less puts the caption in the narrow case: the box is 91 as for the 60-wide
    // caption, and (74 - 73) / 2 rounds down to 0, so the caption stays at x = 4.
    QTest::newRow("caption one pixel narrower than the row")
        << 3 << 0 << 3 << QSize(73, 16) << 23 << QPoint(4, 35) << QPoint(4, 4) << QPoint(64, 8) << QSize(91, 56);
    // With the arrows on the left the arrows come first and the field follows at 7 + 11 + 3 = 21.
    QTest::newRow("below, arrows left, narrow caption")
        << 3 << 1 << 3 << QSize(60, 16) << 23 << QPoint(11, 35) << QPoint(21, 4) << QPoint(7, 8) << QSize(91, 56);
    QTest::newRow("below, arrows left, wide caption")
        << 3 << 1 << 3 << QSize(90, 16) << 23 << QPoint(4, 35) << QPoint(26, 4) << QPoint(12, 8) << QSize(104, 56);
    // The shorter of field and arrows is centred on the taller: (40 - 31) / 2 = 4, so the field
    // drops to y = 8, and the caption goes below the arrows at 4 + 40 = 44, making the box 9
    // taller.
    QTest::newRow("below, arrows taller than the field")
        << 3 << 0 << 3 << QSize(60, 16) << 40 << QPoint(11, 44) << QPoint(4, 8) << QPoint(64, 4) << QSize(91, 65);
    QTest::newRow("below, arrows as tall as the field")
        << 3 << 0 << 3 << QSize(60, 16) << 31 << QPoint(11, 35) << QPoint(4, 4) << QPoint(64, 4) << QSize(91, 56);
    // Caption above: the field starts below the caption at 4 + 16 = 20, and the arrows are centred
    // on it at 20 + (31 - 23) / 2 = 24.
    QTest::newRow("above, arrows right")
        << 0 << 0 << 3 << QSize(60, 16) << 23 << QPoint(11, 4) << QPoint(4, 20) << QPoint(64, 24) << QSize(91, 56);
    QTest::newRow("above, arrows taller than the field")
        << 0 << 0 << 3 << QSize(60, 16) << 40 << QPoint(11, 4) << QPoint(4, 24) << QPoint(64, 20) << QSize(91, 65);
    QTest::newRow("above, arrows left, wide caption")
        << 0 << 1 << 3 << QSize(90, 16) << 23 << QPoint(4, 4) << QPoint(26, 20) << QPoint(12, 24) << QSize(104, 56);
    QTest::newRow("one row, caption first")
        << 1 << 0 << 3 << QSize(60, 16) << 23 << QPoint(4, 11) << QPoint(64, 4) << QPoint(124, 8) << QSize(144, 39);
    // In a one-row arrangement the arrow side is not read: side 7 gives the same places as side 0.
    QTest::newRow("one row, caption first, arrow side not read")
        << 1 << 7 << 3 << QSize(60, 16) << 23 << QPoint(4, 11) << QPoint(64, 4) << QPoint(124, 8) << QSize(144, 39);
    QTest::newRow("one row, all as tall: caption counts as tallest")
        << 1 << 0 << 3 << QSize(60, 31) << 31 << QPoint(4, 4) << QPoint(64, 4) << QPoint(124, 4) << QSize(144, 39);
    // Margin 0 moves the top of the tallest part, the field, to y = 1 instead of 4.
    QTest::newRow("one row, arrows first, margin 0")
        << 2 << 0 << 0 << QSize(60, 16) << 23 << QPoint(81, 8) << QPoint(18, 1) << QPoint(4, 5) << QSize(143, 33);
    QTest::newRow("one row, arrows first, arrows tallest")
        << 2 << 0 << 3 << QSize(60, 16) << 40 << QPoint(84, 16) << QPoint(21, 8) << QPoint(7, 4) << QSize(149, 48);
    // Unknown settings leave what they govern where it was.
    QTest::newRow("unknown caption place")
        << 5 << 0 << 3 << QSize(60, 16) << 23 << QPoint(11, 0) << QPoint(11, 25) << QPoint(64, 25) << QSize(100, 50);
    // Arrow side 2 leaves every x where it was and the box 100 wide, but the tops and the height
    // are those of "above, arrows right".
    QTest::newRow("unknown arrow side: tops and height only")
        << 0 << 2 << 3 << QSize(60, 16) << 23 << QPoint(11, 4) << QPoint(11, 20) << QPoint(64, 24) << QSize(100, 56);
}

void CombiEditNumStdTest::layouts()
{
    QFETCH(int, dispoLeg);
    QFETCH(int, dispoArrow);
    QFETCH(int, margin);
    QFETCH(QSize, captionSize);
    QFETCH(int, arrowsHeight);
    QFETCH(QPoint, caption);
    QFETCH(QPoint, field);
    QFETCH(QPoint, arrows);
    QFETCH(QSize, box);
    if (!m_fourteenPixelLines)
        QSKIP("No font size gives a 14-pixel line here.");

    auto *b = new CombiEditNumStd(m_window.get());
    b->DispoLeg = dispoLeg;
    b->DispoArrow = dispoArrow;
    // The caption and arrows are sized by hand so that the arrangement depends on the table's
    // numbers and not on how the font measures the text.
    b->STTextC()->resize(captionSize); // as if measured from its text
    b->ArrowUDC()->resize(11, arrowsHeight);
    // The 50 is the text box width that gives the field its 60 pixels; this form draws the outline
    // in the colour given.
    b->Resize(margin, 50, QColor(0x7F, 0x7F, 0x7F));

    // The field is 60 x 31 in every row, whatever the arrangement.
    QCOMPARE(b->EditNumC()->size(), QSize(60, 31));
    QCOMPARE(b->STTextC()->pos(), caption);
    QCOMPARE(b->EditNumC()->pos(), field);
    QCOMPARE(b->ArrowUDC()->pos(), arrows);
    QCOMPARE(b->size(), box);
    QVERIFY(b->ArrowUDC()->isVisibleTo(b) && b->EditNumC()->isVisibleTo(b) && b->STTextC()->isVisibleTo(b));

    // The form without outline arranges the same way.
    auto *plain = new CombiEditNumStd(m_window.get());
    plain->DispoLeg = dispoLeg;
    plain->DispoArrow = dispoArrow;
    plain->STTextC()->resize(captionSize);
    plain->ArrowUDC()->resize(11, arrowsHeight);
    // Without a colour no outline is drawn, but the field's place and the box's size must not
    // change.
    plain->Resize(margin, 50);
    QCOMPARE(plain->EditNumC()->pos(), field);
    QCOMPARE(plain->size(), box);
}

void CombiEditNumStdTest::partsHiddenUntilResize()
{
    CombiEditNumStd *box = makeBox();
    // Though the window is shown, the parts stay hidden until the first Resize.
    QVERIFY(!box->EditNumC()->isVisible());
    QVERIFY(!box->STTextC()->isVisible());
    QVERIFY(!box->ArrowUDC()->isVisible());
    // The arrows start at 11 x 23, the size most rows of the layout table give them.
    QCOMPARE(box->ArrowUDC()->size(), QSize(11, 23));
    box->SetText(QStringLiteral("Volume du son"));
    box->Resize(3, 50);
    QVERIFY(box->EditNumC()->isVisible());
    QVERIFY(box->STTextC()->isVisible());
    QVERIFY(box->ArrowUDC()->isVisible());
}

void CombiEditNumStdTest::setTextAfterResizeDoesNotRearrange()
{
    CombiEditNumStd *box = makeBox();
    box->DispoLeg = 3;
    box->SetText(QStringLiteral("Font size"));
    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F));
    const QSize size = box->size();
    const QPoint field = box->EditNumC()->pos();
    const QPoint caption = box->STTextC()->pos();
    const int captionWidth = box->STTextC()->width();

    box->SetText(QStringLiteral("A caption much longer than the field and its arrows"));
    // SetText measures the caption again but does not arrange the box.
    QVERIFY(box->STTextC()->width() > captionWidth);
    QCOMPARE(box->size(), size);
    QCOMPARE(box->EditNumC()->pos(), field);
    QCOMPARE(box->STTextC()->pos(), caption);

    box->Resize(3, 50, QColor(0x7F, 0x7F, 0x7F)); // arranges again
    // Now wider than the row, the caption starts at the margin plus one, as in the wide-caption
    // rows, and the box grows.
    QCOMPARE(box->STTextC()->x(), 4);
    QVERIFY(box->width() > size.width());
}

void CombiEditNumStdTest::outline_data()
{
    QTest::addColumn<bool>("withColour");
    QTest::addColumn<int>("margin");
    QTest::addColumn<qreal>("scale"); // the screen's scale factor
    QTest::newRow("colour, margin 3") << true << 3 << 1.0;
    QTest::newRow("colour, margin 0: square corners") << true << 0 << 1.0;
    QTest::newRow("no colour") << false << 3 << 1.0;
    QTest::newRow("colour, scale 1.5") << true << 3 << 1.5;
    QTest::newRow("colour, scale 2") << true << 3 << 2.0;
}

void CombiEditNumStdTest::outline()
{
    QFETCH(bool, withColour);
    QFETCH(int, margin);
    QFETCH(qreal, scale);
    const QColor red(255, 0, 0);
    CombiEditNumStd *box = makeBox();
    box->DispoLeg = 3;
    box->SetText(QStringLiteral("Volume du son"));
    if (withColour)
        box->Resize(margin, 50, red);
    else
        box->Resize(margin, 50);

    // Drawn as on a screen of that scale factor, in its pixels.
    const int w = qRound(box->width() * scale), h = qRound(box->height() * scale);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // At a device pixel ratio the box paints in its own coordinates, scaled into the image's
    // pixels; w and h are sizes in those pixels.
    image.setDevicePixelRatio(scale);
    image.fill(box->palette().color(QPalette::Window));
    box->render(&image);
    // The middle of each of the four sides, on the image's outermost pixels.
    const QPoint edges[] = {{w / 2, 0}, {w / 2, h - 1}, {0, h / 2}, {w - 1, h / 2}};
    // Two logical pixels from the top edge, e.g. y = 3 at scale 1.5: below the outline, so it
    // shows what the box paints inside.
    const QColor background = image.pixelColor(w / 2, qCeil(2 * scale)); // inside the margin
    for (const QPoint &p : edges)
        QCOMPARE(image.pixelColor(p), withColour ? red : background);
    // Corner arcs 2M wide: the very corner stays clear unless the margin is 0.
    if (withColour)
        QCOMPARE(image.pixelColor(0, 0) == red, margin == 0);
    // Without this the no-colour row could pass with the edges and the sample both red.
    QVERIFY(background != red);
}

void CombiEditNumStdTest::configuringReportsNothing()
{
    CombiEditNumStd *volume = makeVolumeBox();
    // The value given before shows at once, in the C locale's decimal form.
    QCOMPARE(volume->EditNumC()->EF()->text(), QStringLiteral("0.5"));
    volume->SetValue(0.8);
    volume->SetValue(0.3, QStringLiteral("0.00"));
    volume->Resize(3, 50);
    volume->SetTextSize(14, 14);
    volume->SetTextBold(true);
    // Value, format, size, font and weight set by the owner: none is a user's change, so none is
    // reported.
    QVERIFY(m_reports->isEmpty());

    // This replaces the spy; from here it counts only the size box's reports.
    CombiEditNumStd *size = makeSizeBox(72);
    QCOMPARE(size->EditNumC()->EF()->text(), QStringLiteral("72"));
    size->SetValue(150); // out of bounds: shown, neither checked nor reported
    QCOMPARE(size->EditNumC()->EF()->text(), QStringLiteral("150"));
    QVERIFY(m_reports->isEmpty());
    // Nor does a value outside the bounds bring a message or a beep when the owner sets it.
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(SystemBeep::count(), 0);
}

void CombiEditNumStdTest::arrowClicksStepAndReport_data()
{
    QTest::addColumn<bool>("volume");
    QTest::addColumn<qint32>("start");
    QTest::addColumn<int>("ups"); // negative: clicks on the down arrow
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Reports>("reports");
    // The start column is read only for the size box; the volume starts at 0.5, so the sixth up
    // click, at 1.0, adds no report.
    QTest::newRow("volume up to full and beyond")
        << true << 0 << 6 << "1.0" << Reports{0.6, 0.7, 0.8, 0.9, 1.0};
    QTest::newRow("volume down to silence and beyond")
        << true << 0 << -6 << "0.0" << Reports{0.4, 0.3, 0.2, 0.1, 0.0};
    QTest::newRow("size one up") << false << 72 << 1 << "73" << Reports{73.0};
    // At a bound the click changes nothing and reports nothing.
    QTest::newRow("size at 100 stays") << false << 100 << 1 << "100" << Reports{};
    QTest::newRow("size at 8 stays") << false << 8 << -1 << "8" << Reports{};
}

void CombiEditNumStdTest::arrowClicksStepAndReport()
{
    QFETCH(bool, volume);
    QFETCH(qint32, start);
    QFETCH(int, ups);
    QFETCH(QString, shown);
    QFETCH(Reports, reports);
    CombiEditNumStd *box = volume ? makeVolumeBox() : makeSizeBox(start);
    UpDownArrows *arrows = box->ArrowUDC();
    // The sign of ups picks the arrow and its size gives the number of clicks.
    click(ups > 0 ? arrows->upButton() : arrows->downButton(), std::abs(ups));
    QCOMPARE(box->EditNumC()->EF()->text(), shown);
    QCOMPARE(reported(*m_reports), reports);
    QVERIFY(m_boxes.isEmpty());
}

void CombiEditNumStdTest::typingReportsAcceptedValues()
{
    CombiEditNumStd *box = makeVolumeBox();
    QLineEdit *ef = box->EditNumC()->EF();
    ef->setFocus();
    // Selected first, so the first key replaces "0.5": "0" is reported as 0.0, "0." adds no
    // report, "x" is refused with one beep, and "7" makes 0.7.
    ef->selectAll();
    QTest::keyClicks(ef, QStringLiteral("0.x7"));
    QCOMPARE(ef->text(), QStringLiteral("0.7"));
    QCOMPARE(reported(*m_reports), (Reports{0.0, 0.7}));
    QCOMPARE(SystemBeep::count(), 1);
    QCOMPARE(box->GetValue(), 0.7);

    CombiEditNumStd *size = makeSizeBox(72);
    ef = size->EditNumC()->EF();
    ef->setFocus();
    ef->selectAll();
    // m_boxes is not cleared between the two boxes, so the single message expected below also
    // shows that the volume box's refused "x" brought no message, only the beep.
    QTest::keyClicks(ef, QStringLiteral("12"));
    // "1" is below the minimum: refused with its message; "12" is taken.
    QCOMPARE(m_boxes, QStringList{QStringLiteral("The value (1) is less than the minimum allowed (8)")});
    QCOMPARE(reported(*m_reports), Reports{12.0});
}

void CombiEditNumStdTest::refusedValueIsNotReported()
{
    CombiEditNumStd *box = makeVolumeBox();
    QLineEdit *ef = box->EditNumC()->EF();
    ef->setFocus();
    ef->end(false);
    // The cursor at the end: "5" makes 0.55, inside the bounds, and is reported.
    QTest::keyClicks(ef, QStringLiteral("5")); // 0.55 is fine
    ef->home(false);
    // At the start, "1" makes 10.55: refused with a message in exponent form, the field in red, a
    // beep, and GetValue keeping the last accepted 0.55.
    QTest::keyClicks(ef, QStringLiteral("1")); // 10.55 is not
    QCOMPARE(reported(*m_reports), Reports{0.55});
    QCOMPARE(m_boxes, QStringList{QStringLiteral(
                          "The value (1.055000e+1) is greater than the maximum allowed (1.000000e+0)")});
    QCOMPARE(ef->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(SystemBeep::count(), 1);
    QCOMPARE(box->GetValue(), 0.55);

    // An arrow step brings it back inside the bounds, in the standard colour.
    click(box->ArrowUDC()->downButton());
    // A step down from the refused 10.55 lands on the maximum, 1.0, and is reported.
    QCOMPARE(ef->text(), QStringLiteral("1.0"));
    QCOMPARE(reported(*m_reports), (Reports{0.55, 1.0}));
    QCOMPARE(ef->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
}

void CombiEditNumStdTest::emptiedFieldReportsZero()
{
    CombiEditNumStd *size = makeSizeBox(72);
    size->EditNumC()->EF()->clear();
    // An empty field reports 0.0 with no message, though 0 is below the minimum of 8.
    QCOMPARE(reported(*m_reports), Reports{0.0});
    QVERIFY(m_boxes.isEmpty());
    // From the empty field the up arrow gives the minimum.
    click(size->ArrowUDC()->upButton());
    QCOMPARE(size->EditNumC()->EF()->text(), QStringLiteral("8"));
    QCOMPARE(reported(*m_reports), (Reports{0.0, 8.0}));
}

void CombiEditNumStdTest::activationReloadsTheLanguage()
{
    DivivBasic::Langage = 1;
    CombiEditNumStd *box = makeSizeBox(72);
    QLineEdit *ef = box->EditNumC()->EF();
    ef->setText(QStringLiteral("5"));
    DivivBasic::Langage = 2;
    // Setting the field's text goes through the same check as typing, so 5 and 6 each bring a
    // message below the minimum; the language is read again only on activation.
    ef->setText(QStringLiteral("6")); // no activation yet: still French
    QEvent activate(QEvent::WindowActivate);
    // After the activation the next message is in language 2.
    QCoreApplication::sendEvent(box, &activate);
    ef->setText(QStringLiteral("7"));
    QCOMPARE(m_boxes, (QStringList{QStringLiteral("La valeur (5) est inférieure au minimum permis (8)"),
                                   QStringLiteral("La valeur (6) est inférieure au minimum permis (8)"),
                                   QStringLiteral("Der Wert (7) ist kleiner als die minimal zulässige (8)")}));
}

void CombiEditNumStdTest::valueWithPattern()
{
    CombiEditNumStd *box = makeBox();
    box->Resize(3, 50);
    box->SetStep(0.5);
    // The pattern is kept in AFormat but the value is shown in the one held before, so "2.5"; the
    // next step shows the pattern, "3.00".
    box->SetValue(2.5, QStringLiteral("0.00")); // shown in the pattern held before
    QCOMPARE(box->EditNumC()->EF()->text(), QStringLiteral("2.5"));
    QCOMPARE(box->EditNumC()->AFormat, QStringLiteral("0.00"));
    click(box->ArrowUDC()->upButton());
    QCOMPARE(box->EditNumC()->EF()->text(), QStringLiteral("3.00"));
    QCOMPARE(reported(*m_reports), Reports{3.0});
}

void CombiEditNumStdTest::styleForms()
{
    CombiEditNumStd *box = makeBox();
    // The first size is the field's, the second the caption's, in points.
    box->SetTextSize(10, 14);
    QCOMPARE(box->EditNumC()->EF()->font().pointSize(), 10);
    QCOMPARE(box->STTextC()->ST()->font().pointSize(), 14);
    box->SetTextSize(11); // the field alone
    QCOMPARE(box->EditNumC()->EF()->font().pointSize(), 11);
    QCOMPARE(box->STTextC()->ST()->font().pointSize(), 14);
    // The first colour goes to the field's text, the second to the caption's.
    box->SetTextColor(QColor(0, 0, 255), QColor(0, 128, 0));
    QCOMPARE(box->EditNumC()->EF()->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(box->STTextC()->ST()->palette().color(QPalette::WindowText), QColor(0, 128, 0));

    TFont field, caption;
    field.Init();
    field.Bold = true;
    caption.Init();
    caption.Italic = true;
    // Each font goes to its own part: the field is bold only, the caption italic only.
    box->SetTextFont(&field, &caption);
    QVERIFY(box->EditNumC()->EF()->font().bold() && !box->EditNumC()->EF()->font().italic());
    QVERIFY(box->STTextC()->ST()->font().italic() && !box->STTextC()->ST()->font().bold());

    // Transparency is the caption's alone, and its label stays opaque.
    const QSize boxSize = box->size();
    const QRect captionPlace = box->STTextC()->geometry();
    box->SetTextTransparent(true);
    // The caption's label still fills its background, and the caption keeps its place and the box
    // its size.
    QVERIFY(box->STTextC()->ST()->autoFillBackground());
    QCOMPARE(box->STTextC()->geometry(), captionPlace);
    QCOMPARE(box->size(), boxSize);
}

// QTEST_MAIN makes the application before initTestCase, so the font chosen there applies to every
// box.
QTEST_MAIN(CombiEditNumStdTest)
#include "CombiEditNumStdTest.moc"
