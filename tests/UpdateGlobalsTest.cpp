// Version texts as numbers, and the components' self-check.
#include "platform/seams/MessageBoxSeam.h"
#include "support/MessageBoxRecorder.h"
#include "update/UpdateGlobals.h"

#include <QtTest>

// Each row added in getUpdateVersion_data runs getUpdateVersion once, with the row's columns
// fetched by name.
class UpdateGlobalsTest : public QObject {
    Q_OBJECT

private:
    // Records every message box the code under test shows; it lives across rows, so each test
    // clears it first.
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void getUpdateVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint32>("value");
        QTest::addColumn<bool>("reported");
        // The expected values fit weights of 100, 10 and 1 on the three fields: 2*100 + 1*10 + 3
        // gives 213.
        QTest::newRow("2.0.0") << "2.0.0" << 200 << false;
        QTest::newRow("2.1.3") << "2.1.3" << 213 << false;
        QTest::newRow("2.0.9") << "2.0.9" << 209 << false;
        // 1*100 + 10*10 + 0 also gives 200, so two different versions can map to the same number.
        QTest::newRow("weights overlap") << "1.10.0" << 200 << false;
        // A field with no digits counts as 0: 2*100 + 0 + 0 gives 200.
        QTest::newRow("field that is no number") << "2.x.0" << 200 << false;
        QTest::newRow("leading number of a field") << "1.2.3b4" << 123 << false;
        // Any count of fields other than three gives 0 and exactly one box.
        QTest::newRow("two fields") << "2.0" << 0 << true;
        QTest::newRow("four fields") << "2.0.0.1" << 0 << true;
        QTest::newRow("empty") << "" << 0 << true;
    }
    void getUpdateVersion()
    {
        QFETCH(QString, version);
        QFETCH(qint32, value);
        QFETCH(bool, reported);
        boxes.clear();
        QCOMPARE(UpdateGlobals::GetUpdateVersion(version), value);
        if (reported) {
            QCOMPARE(boxes.boxes.size(), 1);
            // The text is compared exactly, spelling included, with a note icon and an empty
            // title.
            QCOMPARE(boxes.boxes.at(0).text, "This version string: " + version + " is not correctly formated");
            QCOMPARE(boxes.boxes.at(0).style, int(MessageBoxSeam::IconNote));
            QVERIFY(boxes.boxes.at(0).title.isEmpty());
        } else {
            QVERIFY(boxes.boxes.isEmpty());
        }
    }

    void checkVersion_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("equal") << "2.0.0" << "2.0.0" << QStringList();
        QTest::newRow("own higher") << "2.1.3" << "2.0.9" << QStringList();
        QTest::newRow("own lower") << "2.0.0" << "2.0.1"
                                   << QStringList{"Warning !\nTSUUpdater version: (2.0.0) is not current version: (2.0.1)."};
        // A malformed own version shows the format message first; its value 0 is below 200, so the
        // version warning follows.
        QTest::newRow("own malformed") << "2.0" << "2.0.0"
                                       << QStringList{"This version string: 2.0 is not correctly formated",
                                                      "Warning !\nTSUUpdater version: (2.0) is not current version: (2.0.0)."};
    }
    void checkVersion()
    {
        QFETCH(QString, own);
        QFETCH(QString, current);
        QFETCH(QStringList, shown);
        boxes.clear();
        UpdateGlobals::CheckComponentVersion(QStringLiteral("TSUUpdater"), own, current);
        // The box texts are compared as a list, so their order matters too.
        QCOMPARE(boxes.boxTexts(), shown);
    }
};

QTEST_MAIN(UpdateGlobalsTest)
#include "UpdateGlobalsTest.moc"
