// The font record: what Init puts back.
#include "controls/TFont.h"

#include <QTest>

class TFontTest : public QObject {
    Q_OBJECT
private slots:
    void initResetsEveryField();
};

void TFontTest::initResetsEveryField()
{
    TFont f;
    // Every field is first set away from what Init gives, so each comparison below passes only if
    // Init itself wrote that field.
    f.Name = QStringLiteral("Courier");
    f.Size = 18;
    f.Bold = f.Italic = f.UnderLine = true;
    f.Colour = QColor(10, 200, 30);
    f.Init();
    QCOMPARE(f.Name, QStringLiteral("System"));
    QCOMPARE(f.Size, 0);
    QCOMPARE(f.Bold, false);
    QCOMPARE(f.Italic, false);
    QCOMPARE(f.UnderLine, false);
    QCOMPARE(f.Colour, QColor(0, 0, 0));
}

// Runs the test under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TFontTest)
#include "TFontTest.moc"
