// The preferences file's value: what each version writes reads back the same, and the items a
// version lacks are neither written nor read.
#include "app/PreferencesFile.h"

#include <QTest>
#include <QTextStream>

namespace {

// Builds a file of the given version with a value in every item, even the items only later
// versions store, so that the round trip shows which items each version keeps. The recent paths
// hold an accented letter and a space, and both must come back unchanged.
PreferencesFile sample(qint32 version)
{
    PreferencesFile p;
    p.Version = version;
    p.Longueur = 123.5;
    p.Unit = 3;
    p.Langage = 2;
    p.Orientation = 1;
    p.MWTop = 140;
    p.MWLeft = 12;
    p.Recents = {QStringLiteral("/a/été.txt"), QStringLiteral("/b/c d.txt")};
    p.IndexDefaultRecent = 1;
    p.CheckAtStart = true;
    p.Automatic = false;
    p.TailleDuTexte = 31;
    p.LangageIndex = 4;
    p.AudacityFolder = QStringLiteral("/f");
    return p;
}

// Writes the file as UTF-8 into memory. A failed Write stops the whole run with qFatal, not just
// the current row.
QByteArray bytesOf(const PreferencesFile &p)
{
    QByteArray data;
    QTextStream out(&data, QIODevice::WriteOnly);
    out.setEncoding(QStringConverter::Utf8);
    if (!p.Write(out))
        qFatal("write failed");
    return data;
}

} // namespace

class PreferencesFileTest : public QObject {
    Q_OBJECT
private slots:
    void eachVersionReadsBackWhatItWrites_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("lines");
        // 25 lines for version 8 with two recent files; each older version lacks its items.
        QTest::newRow("2") << 2 << 19;
        QTest::newRow("3") << 3 << 20;
        QTest::newRow("4") << 4 << 21;
        QTest::newRow("5") << 5 << 23;
        QTest::newRow("7") << 7 << 24;
        QTest::newRow("8") << 8 << 25;
    }
    void eachVersionReadsBackWhatItWrites()
    {
        QFETCH(int, version);
        QFETCH(int, lines);
        const PreferencesFile written = sample(version);
        const QByteArray data = bytesOf(written);
        // Every line ends with a newline, so the number of newlines is the number of lines.
        QCOMPARE(data.count('\n'), lines);

        // Read over first-start values: what the version lacks keeps them.
        PreferencesFile read;
        // Version 2 stores no automatic flag, so this true must survive the read, as the check on
        // Automatic below expects.
        read.Automatic = true;
        QTextStream in(data);
        in.setEncoding(QStringConverter::Utf8);
        read.Read(in);
        // A default-constructed file gives the values that the items a version lacks must keep.
        const PreferencesFile first;
        QCOMPARE(read.Version, version);
        QCOMPARE(read.Longueur, written.Longueur);
        QCOMPARE(read.Unit, written.Unit);
        QCOMPARE(read.Langage, written.Langage);
        QCOMPARE(read.Orientation, written.Orientation);
        QCOMPARE(read.MWTop, written.MWTop);
        QCOMPARE(read.MWLeft, written.MWLeft);
        QCOMPARE(read.Recents, written.Recents);
        QVERIFY(!read.RecentsCut);
        QCOMPARE(read.CheckAtStart, written.CheckAtStart);
        // For example, version 3 keeps the default entry index of a fresh file, while version 4
        // reads back the 1 it wrote.
        QCOMPARE(read.IndexDefaultRecent, version > 3 ? written.IndexDefaultRecent : first.IndexDefaultRecent);
        QCOMPARE(read.Automatic, version > 2 ? written.Automatic : true);
        QCOMPARE(read.TailleDuTexte, version > 4 ? written.TailleDuTexte : first.TailleDuTexte);
        QCOMPARE(read.LangageIndex, version > 6 ? written.LangageIndex : first.LangageIndex);
        QCOMPARE(read.AudacityFolder, version > 7 ? written.AudacityFolder : first.AudacityFolder);
        // And written again, byte for byte.
        QCOMPARE(bytesOf(read), data);
    }
};

QTEST_MAIN(PreferencesFileTest)
#include "PreferencesFileTest.moc"
