// The automatic interface language: the system language's number, its reading as a
// number, and the flag that marks the language as automatic.
#include "localisation/AutoLangModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <limits>

// QTest runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name then runs once per row.
class AutoLangModuleTest : public QObject {
    Q_OBJECT
private slots:
    void getAutomaticLangageTakesConstant();
    void systemLanguage_data();
    void systemLanguage();
    void langageFromText_data();
    void langageFromText();
};

// Whatever this process's locale is, the automatic number, the stored AutoLangage and the
// constant's text read through LangageFromText must agree, and Automatic must be set.
void AutoLangModuleTest::getAutomaticLangageTakesConstant()
{
    const qint32 expected = AutoLangModule::LangageFromText(AutoLangModule::kAutoLangage());
    QCOMPARE(AutoLangModule::GetAutomaticLangage(), expected);
    QCOMPARE(AutoLangModule::AutoLangage, expected);
    QCOMPARE(AutoLangModule::Automatic, true);
}

// The system locale is fixed for a process, so each language runs a small probe program
// under its own LANG.
void AutoLangModuleTest::systemLanguage_data()
{
    // The expected value is the probe's output line: the constant's text, the number and the flag,
    // separated by single spaces.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    // Both French locales give 1 and both German ones give 2. Every other locale, the C locale and
    // an unset LANG give 0, and the flag is 1 in every row.
    QTest::newRow("French") << "fr_FR.UTF-8" << "1 1 1";
    QTest::newRow("Canadian French") << "fr_CA.UTF-8" << "1 1 1";
    QTest::newRow("German") << "de_DE.UTF-8" << "2 2 1";
    QTest::newRow("Swiss German") << "de_CH.UTF-8" << "2 2 1";
    QTest::newRow("English") << "en_US.UTF-8" << "0 0 1";
    QTest::newRow("Japanese") << "ja_JP.UTF-8" << "0 0 1";
    QTest::newRow("Italian") << "it_IT.UTF-8" << "0 0 1";
    QTest::newRow("C locale") << "C" << "0 0 1";
    QTest::newRow("no LANG") << "" << "0 0 1";
}

void AutoLangModuleTest::systemLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and the LC_ variables override LANG, so all of them are removed and LANG alone
    // decides.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE", "LANGUAGE", "LANG"})
        env.remove(QString::fromLatin1(name));
    if (!lang.isEmpty())
        env.insert(QStringLiteral("LANG"), lang);
    QProcess probe;
    probe.setProcessEnvironment(env);
    // The probe is looked for next to this test's own executable.
    probe.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("AutoLangProbe")),
                QStringList());
    // waitForFinished is also false when the probe never started, and errorString then names the
    // cause.
    QVERIFY2(probe.waitForFinished(30000), qPrintable(probe.errorString()));
    QCOMPARE(probe.exitCode(), 0);
    // trimmed drops the line end that the probe prints.
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), expected);
}

void AutoLangModuleTest::langageFromText_data()
{
    // As the rows show, leading blanks are skipped and text after the number is ignored. A
    // fraction is cut toward zero and an exponent is applied, so "1e1" gives 10. Text without a
    // leading number gives 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("English") << "0" << 0;
    QTest::newRow("French") << "1" << 1;
    QTest::newRow("German") << "2" << 2;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "   " << 0;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("leading blanks") << "  2" << 2;
    QTest::newRow("trailing text") << "2abc" << 2;
    QTest::newRow("trailing line end") << "1\n" << 1;
    QTest::newRow("fraction truncated") << "1.9" << 1;
    QTest::newRow("fraction alone") << ".5" << 0;
    QTest::newRow("exponent") << "1e1" << 10;
    // No range check: any whole number passes through.
    QTest::newRow("out of range") << "7" << 7;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("plus sign") << "+3" << 3;
    // An overflowing number stops at the qint32 maximum rather than wrapping.
    QTest::newRow("too large") << "99999999999" << int(std::numeric_limits<qint32>::max());
}

void AutoLangModuleTest::langageFromText()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(AutoLangModule::LangageFromText(text), expected);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath needs.
QTEST_GUILESS_MAIN(AutoLangModuleTest)
#include "AutoLangModuleTest.moc"
