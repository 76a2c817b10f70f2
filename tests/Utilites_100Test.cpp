// The utility module: the key separator, the colour bands and the digit grouping.
#include "controls/Utilites_100.h"

#include <QTest>

class Utilites_100Test : public QObject {
    Q_OBJECT
private slots:
    void separatorIsColon();
    void inv_data();
    void inv();
    void inverseColor_data();
    void inverseColor();
    void formatInteger_data();
    void formatInteger();
};

void Utilites_100Test::separatorIsColon()
{
    QCOMPARE(Utilites_100::GetOSSeparator(), QStringLiteral(":"));
}

void Utilites_100Test::inv_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("expected");
    // The band edges, and both ends of the range.
    const int cases[][2] = {{0, 255}, {63, 192}, {64, 192}, {127, 192}, {128, 64},
                            {192, 64}, {193, 62}, {204, 51}, {255, 0}};
    for (const auto &c : cases)
        QTest::addRow("%d", c[0]) << c[0] << c[1];
}

void Utilites_100Test::inv()
{
    QFETCH(int, channel);
    QFETCH(int, expected);
    QCOMPARE(Utilites_100::Inv(channel), expected);
}

void Utilites_100Test::inverseColor_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("middle grey") << QColor(128, 128, 128) << QColor(64, 64, 64);
    QTest::newRow("dark grey") << QColor(100, 100, 100) << QColor(192, 192, 192);
    // Channels are kept apart and in their order.
    QTest::newRow("window colour") << QColor(0xFF, 0xCC, 0x66) << QColor(0x00, 0x33, 0xC0);
    QTest::newRow("pure red") << QColor(255, 0, 0) << QColor(0, 255, 255);
    // Given in another colour model, the colour is still read as its RGB channels.
    QTest::newRow("hsv white") << QColor::fromHsv(0, 0, 255) << QColor(0, 0, 0);
}

void Utilites_100Test::inverseColor()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, expected);
    const QColor result = Utilites_100::InverseColor(colour);
    QCOMPARE(result.rgba(), expected.rgba());
}

void Utilites_100Test::formatInteger_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one digit") << "7" << "7";
    QTest::newRow("three digits") << "123" << "123";
    QTest::newRow("four digits") << "1234" << "1 234";
    QTest::newRow("six digits") << "123456" << "123 456";
    QTest::newRow("seven digits") << "1234567" << "1 234 567";
    QTest::newRow("one billion") << "1000000000" << "1 000 000 000";
    // Every character counts, signs and decimal marks included.
    QTest::newRow("minus and four") << "-1234" << "-1 234";
    QTest::newRow("minus and three") << "-123" << "- 123";
    QTest::newRow("decimal mark") << "12.5" << "1 2.5";
    // A blank already there is grouped again without regard to it.
    QTest::newRow("existing blank") << "1 234" << "1  234";
    // A character outside the BMP is one character, never split.
    QTest::newRow("astral character") << QString::fromUtf8("\U0001D7D9234") << QString::fromUtf8("\U0001D7D9 234");
}

void Utilites_100Test::formatInteger()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    const QString result = Utilites_100::FormatInteger(digits);
    QCOMPARE(result, expected);
    // The separator is an ordinary space, never a non-breaking or locale separator.
    QVERIFY(!result.contains(QChar(0x00A0)));
}

QTEST_APPLESS_MAIN(Utilites_100Test)
#include "Utilites_100Test.moc"
