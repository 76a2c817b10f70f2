// The classes' version self-check: silent while a class is as recent as the family, a
// note box naming both version strings when it is older.
#include "controls/CEditNum.h"
#include "controls/CombiEditNumStd.h"
#include "controls/FamilyVersion.h"
#include "controls/STText.h"
#include "controls/TFont.h"
#include "platform/seams/MessageBoxSeam.h"

#include <functional>

#include <QTest>

class FamilyVersionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkVersion_data();
    void checkVersion();
    void eachClassIsCurrent_data();
    void eachClassIsCurrent();

private:
    // Every box request the responder caught during the current test function; init empties it, so
    // each data row starts with none.
    QList<MessageBoxSeam::BoxRequest> m_boxes;
};

void FamilyVersionTest::init()
{
    m_boxes.clear();
    // Records the box instead of showing it and answers Ok, so the code under test goes on as if
    // the user had dismissed it.
    MessageBoxSeam::setBoxResponder([this](const MessageBoxSeam::BoxRequest &r) {
        m_boxes << r;
        return int(MessageBoxSeam::Ok);
    });
}

void FamilyVersionTest::cleanup()
{
    // Hands back an empty responder, so the lambda, which captures this test object, is not left
    // registered once the test ends.
    MessageBoxSeam::setBoxResponder({});
}

void FamilyVersionTest::checkVersion_data()
{
    QTest::addColumn<QString>("classVersion");
    QTest::addColumn<QString>("expectedBox");
    // An empty expectedBox means no box at all; the "newer" row checks that only an older class
    // version warns, while 2.0.6 against 2.0.5 stays silent.
    QTest::newRow("current") << "2.0.5" << QString();
    QTest::newRow("newer") << "2.0.6" << QString();
    QTest::newRow("older") << "2.0.4"
                           << "Warning !\nSTText version: (2.0.4) is not current version: (2.0.5).";
}

void FamilyVersionTest::checkVersion()
{
    QFETCH(QString, classVersion);
    QFETCH(QString, expectedBox);
    // The rows' versions and expected text are written against 2.0.5, so a changed family version
    // fails here first, not in the rows.
    QCOMPARE(QString::fromLatin1(FamilyVersion::kCurrent), QStringLiteral("2.0.5"));
    FamilyVersion::CheckVersion(QStringLiteral("STText"), classVersion);
    if (expectedBox.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
    } else {
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes.first().text, expectedBox);
        // A note box with an empty title: the "Warning !" heading is part of the text.
        QCOMPARE(m_boxes.first().style, int(MessageBoxSeam::IconNote));
        QCOMPARE(m_boxes.first().title, QString());
    }
}

// Every class of the family carries a well-formed version as recent as the family's: its
// own check shows nothing.
void FamilyVersionTest::eachClassIsCurrent_data()
{
    // Each row builds a default instance and calls its own CheckVersion, so one test body covers
    // every class in the family.
    QTest::addColumn<std::function<void()>>("check");
    QTest::newRow("CEditNum") << std::function<void()>([] { CEditNum().CheckVersion(); });
    QTest::newRow("CombiEditNumStd") << std::function<void()>([] { CombiEditNumStd().CheckVersion(); });
    QTest::newRow("STText") << std::function<void()>([] { STText().CheckVersion(); });
    QTest::newRow("TFont") << std::function<void()>([] { TFont().CheckVersion(); });
}

void FamilyVersionTest::eachClassIsCurrent()
{
    QFETCH(std::function<void()>, check);
    check();
    // Any box here means that class's version is older than the family's.
    QVERIFY(m_boxes.isEmpty());
}

QTEST_MAIN(FamilyVersionTest)
#include "FamilyVersionTest.moc"
