// Version strings as numbers: three fields a.b.c count a x 100 + b x 10 + c; any other
// number of fields is reported in a box and counts 0.
#include "controls/NorvekGlobals.h"
#include "platform/seams/MessageBoxSeam.h"

#include <QTest>

class NorvekGlobalsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void getNorvekVersion_data();
    void getNorvekVersion();

private:
    QList<MessageBoxSeam::BoxRequest> m_boxes;
};

void NorvekGlobalsTest::init()
{
    m_boxes.clear();
    // Each box is recorded and answered with Ok, so no dialog blocks the row and the test can
    // count the reports.
    MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
        m_boxes << r;
        return int(MessageBoxSeam::Ok);
    });
}

void NorvekGlobalsTest::cleanup()
{
    // Clears the recording responder after each row so that it does not outlive the member list it
    // writes into.
    MessageBoxSeam::setBoxResponder({});
}

void NorvekGlobalsTest::getNorvekVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    // 2.0.5 counts 2 × 100 + 0 × 10 + 5 = 205.
    QTest::newRow("family version") << "2.0.5" << 205 << false;
    QTest::newRow("two-digit major") << "10.0.0" << 1000 << false;
    // A letter after the patch digit is ignored, not reported.
    QTest::newRow("letter after patch") << "2.0.5b" << 205 << false;
    // The fields are weighted, not compared as digits: 1 × 100 + 10 × 10 + 0 = 200.
    QTest::newRow("fields are not digits") << "1.10.0" << 200 << false;
    // Three empty fields are a valid count of fields, each worth 0, so nothing is reported.
    QTest::newRow("three empty fields") << ".." << 0 << false;
    QTest::newRow("empty middle field") << "2..5" << 205 << false;
    // A wrong count of fields gives 0 and exactly one note box.
    QTest::newRow("two fields") << "2.0" << 0 << true;
    QTest::newRow("four fields") << "2.0.5.1" << 0 << true;
    QTest::newRow("empty") << "" << 0 << true;
}

void NorvekGlobalsTest::getNorvekVersion()
{
    QFETCH(QString, version);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    QCOMPARE(NorvekGlobals::GetNorvekVersion(version), expected);
    QCOMPARE(m_boxes.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(m_boxes.first().text,
                 QStringLiteral("This version string: ") + version + QStringLiteral(" is not correctly formated"));
        QCOMPARE(m_boxes.first().style, int(MessageBoxSeam::IconNote));
        QCOMPARE(m_boxes.first().title, QString());
    }
}

QTEST_GUILESS_MAIN(NorvekGlobalsTest)
#include "NorvekGlobalsTest.moc"
