// The self-sizing caption: measured by SetText alone, in the label's own style, with its
// margin around the label; style changes wait for the next SetText.
#include "controls/STText.h"
#include "controls/TFont.h"
#include "platform/system/Exceptions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

// Qt Test runs each private slot as a test case; a slot ending in _data supplies rows, and its
// partner of the same name reads them with QFETCH.
class STTextTest : public QObject {
    Q_OBJECT
private slots:
    void opensAsPlainSystemTwelvePoint();
    void sizesToItsText_data();
    void sizesToItsText();
    void emptyTextBeforeAnyMeasureKeepsLayoutHeight();
    void emptyTextAfterMeasureKeepsMeasuredHeight();
    void onlySetTextMeasures();
    void fontRecordForms();
    void nilFontRecordChangesNothing();
    void transparencyLeavesTheCaptionAsItIs_data();
    void transparencyLeavesTheCaptionAsItIs();
};

// Checks the state before any setter is called: the application's font family at 12 points with no
// bold, italic or underline, black text and left alignment.
void STTextTest::opensAsPlainSystemTwelvePoint()
{
    STText caption;
    const QFont f = caption.ST()->font();
    QCOMPARE(f.family(), QApplication::font().family());
    QCOMPARE(f.pointSize(), 12);
    QVERIFY(!f.bold() && !f.italic() && !f.underline());
    QCOMPARE(caption.ST()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QVERIFY(caption.ST()->alignment() & Qt::AlignLeft);
    // Margin 0 once open: the label sits in the corner.
    caption.SetText(QStringLiteral("Volume du son"));
    // With margin 0, the label starts at the origin, and the caption is exactly the label's size.
    QCOMPARE(caption.ST()->pos(), QPoint(0, 0));
    QCOMPARE(caption.size(), caption.ST()->size());
}

void STTextTest::sizesToItsText_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<int>("margin");
    QTest::newRow("plain") << false << false << false << 0;
    QTest::newRow("bold") << true << false << false << 0;
    QTest::newRow("italic") << false << true << false << 0;
    QTest::newRow("underline") << false << false << true << 0;
    QTest::newRow("margin 3") << false << false << false << 3;
    QTest::newRow("bold with margin") << true << false << false << 2;
}

void STTextTest::sizesToItsText()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(int, margin);
    STText caption;
    // Every style setter runs before SetText, since SetText is the step that measures.
    caption.SetTextBold(bold);
    caption.SetTextItalic(italic);
    caption.SetTextUnderline(underline);
    caption.SetTextMargin(margin);
    const QString text = QStringLiteral("Taille des caractères");
    caption.SetText(text);

    // Measured in the label's own style; bold gets 0.3 line heights more.
    QFont f = QApplication::font();
    // Rebuilds the caption's expected font from the application font at 12 points with the same
    // flags, so these metrics stand for what the caption should measure.
    f.setPointSize(12);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    const QFontMetrics m(f);
    // Bold adds 0.3 line heights, and int() truncates the sum. For example, an advance of 150 with
    // a height of 17 gives 150 + 5.1, which becomes 155.
    const int width = bold ? int(m.horizontalAdvance(text) + 0.3 * m.height()) : m.horizontalAdvance(text);
    QCOMPARE(caption.ST()->size(), QSize(width, m.height()));
    QCOMPARE(caption.ST()->pos(), QPoint(margin, margin));
    // The margin counts on both sides. With margin 3, a 155 by 17 label gives a caption of 161 by
    // 23.
    QCOMPARE(caption.size(), QSize(width + 2 * margin, m.height() + 2 * margin));
}

void STTextTest::emptyTextBeforeAnyMeasureKeepsLayoutHeight()
{
    STText caption;
    caption.SetText(QString());
    // With nothing ever measured, empty text gives width 0 and the unmeasured height of 20 for
    // both the label and the caption.
    QCOMPARE(caption.ST()->size(), QSize(0, 20));
    QCOMPARE(caption.size(), QSize(0, 20));
}

void STTextTest::emptyTextAfterMeasureKeepsMeasuredHeight()
{
    STText caption;
    caption.SetTextMargin(2);
    caption.SetText(QStringLiteral("Font size"));
    const int measured = caption.ST()->height();
    caption.SetText(QString());
    // Empty text keeps the last measured height. The width drops to 0, so only the two margins
    // remain: 2 + 2 = 4.
    QCOMPARE(caption.size(), QSize(4, measured + 4));
    QCOMPARE(caption.ST()->width(), 0);
}

void STTextTest::onlySetTextMeasures()
{
    STText caption;
    caption.SetText(QStringLiteral("Font size"));
    const QSize before = caption.size();

    // None of these calls measures. ReSetText changes the text, but the caption's size and the
    // label's position stay as they were.
    caption.SetTextSize(24);
    caption.SetTextMargin(3);
    caption.SetTextBold(true);
    caption.ReSetText(QStringLiteral("A much longer caption than before"));
    QCOMPARE(caption.size(), before);
    QCOMPARE(caption.ST()->pos(), QPoint(0, 0));

    // SetText measures again with all the pending changes: 24 points makes the caption taller, and
    // margin 3 moves the label.
    caption.SetText(QStringLiteral("Font size"));
    QVERIFY(caption.height() > before.height());
    QCOMPARE(caption.ST()->pos(), QPoint(3, 3));
}

void STTextTest::fontRecordForms()
{
    TFont font;
    font.Init();
    font.Size = 20;
    font.Bold = true;
    font.Colour = QColor(0, 0, 200);

    STText caption;
    caption.SetText(QStringLiteral("Schriftgröße"));
    const QSize plain = caption.size();
    // SetTextFont takes the size, bold and colour from the record but leaves the measured size
    // alone.
    caption.SetTextFont(&font); // applies, does not measure
    QCOMPARE(caption.ST()->font().pointSize(), 20);
    QVERIFY(caption.ST()->font().bold());
    QCOMPARE(caption.ST()->palette().color(QPalette::WindowText), QColor(0, 0, 200));
    QCOMPARE(caption.size(), plain);

    STText other;
    // The two-argument SetText applies the record first and then measures in one call.
    other.SetText(QStringLiteral("Schriftgröße"), &font); // applies, then measures
    QVERIFY(other.height() > plain.height());
    QVERIFY(other.width() > plain.width());
    // Once the first caption is measured again with the same record already applied, it matches
    // the second caption.
    caption.SetText(QStringLiteral("Schriftgröße"));
    QCOMPARE(other.size(), caption.size());
}

void STTextTest::nilFontRecordChangesNothing()
{
    STText caption;
    caption.SetText(QStringLiteral("Volume du son"));
    const QSize before = caption.size();
    // Both forms throw NilObjectException when given a null record. The checks after them show
    // that the text and size are unchanged.
    QVERIFY_THROWS_EXCEPTION(NilObjectException,
                             caption.SetText(QStringLiteral("Other"), static_cast<const TFont *>(nullptr)));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, caption.SetTextFont(static_cast<const TFont *>(nullptr)));
    QCOMPARE(caption.ST()->text(), QStringLiteral("Volume du son"));
    QCOMPARE(caption.size(), before);
}

void STTextTest::transparencyLeavesTheCaptionAsItIs_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// The label keeps the opaque background of its layout, whatever is asked, so the caption
// reads the same on every backdrop; nothing is measured again.
void STTextTest::transparencyLeavesTheCaptionAsItIs()
{
    QFETCH(bool, transparent);
    STText caption;
    caption.SetText(QStringLiteral("Volume du son"));
    const QSize size = caption.size();
    const QRect label = caption.ST()->geometry();
    caption.SetTextTransparent(transparent);
    // For both rows, the label still fills its own background and is never marked translucent. Its
    // geometry matches the one taken before the call.
    QVERIFY(caption.ST()->autoFillBackground());
    QVERIFY(!caption.ST()->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(caption.size(), size);
    QCOMPARE(caption.ST()->geometry(), label);
}

QTEST_MAIN(STTextTest)
#include "STTextTest.moc"
