// The preferences file: what a first start writes, what every version of the file gives
// back, and that damaged files never stop the start-up.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/StartUp.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/FilePermissions.h"
#include "support/FileSizeLimit.h"
#include "support/MessageBoxRecorder.h"
#include "update/SparkleModule.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Every helper goes through the path the App holds, so a test that moves PrefFile moves them too.
QString prefFile() { return App()->PrefFile; }

// Gives an empty list when the file cannot be opened, for example when it is missing or is a
// folder. Splitting "a\nb\n" gives "a", "b" and "". Only that last empty item from the final
// newline is dropped, so a file with no final newline keeps its last line.
QStringList readLines()
{
    QFile f(prefFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

// Truncate so that shorter content leaves no tail of the old file. A failed QVERIFY here returns
// from this helper only, but the test is still marked failed.
void writeBytes(const QByteArray &bytes)
{
    QFile f(prefFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The added final newline matches how the written files end.
void writeLines(const QStringList &lines)
{
    writeBytes((lines.join('\n') + '\n').toUtf8());
}

// The values in memory before the file is read, as the start-up sets them.
void startUpValues()
{
    App()->Longueur = 135.0;
    App()->Unit = 0;
    App()->Orientation = 2;
    DivivBasic::Langage = AutoLangModule::GetAutomaticLangage();
    SparkleModule::CheckAtStart = false;
    DivivMabo::TailleDuTexte = 72;
    DivivMabo::LangageIndex = -1;
    DivivMabo::AudacityFolder.clear();
    ModMenuRecents20140124::NbrRecents = 0;
    ModMenuRecents20140124::IndexDefaultRecent = -1;
    // The list box and the recent menus are rebuilt empty, so no paths from an earlier test are
    // still there when the file is read.
    MW()->LBRecents()->DeleteAllRows();
    ModMenuRecents20140124::SetRecentsMenus();
}

// These 13 lines are the same in every version: version, reference length 200.5, unit 1, language
// 2, orientation 1, then the window's top 120 and left 30.
QStringList header(int version)
{
    return {"PrefsVersion", QString::number(version), "Ref Length", "200.50000", "Units", "1", "Langage", "2",
            "Orientation", "1", "Old MW position", "120", "30"};
}
} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

private:
    // Holds every message box the code under test shows, with its text, title and style, for the
    // tests to check.
    MessageBoxRecorder boxes;
    // The documents that serve as recent files live here and go away with the test object.
    QTemporaryDir docs;

    // The file must exist, because a recent entry whose file is missing is dropped when the file
    // is read.
    QString makeDocument(const QString &relative)
    {
        const QString path = docs.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("text");
        return path;
    }

private Q_SLOTS:
    // The Brunelvast folder must not exist yet, so that Event_Open meets a real first start and
    // creates both the folder and the file.
    void initTestCase()
    {
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath("Brunelvast");
        QVERIFY(!QFileInfo::exists(folder));
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(prefFile(), QDir(folder).filePath("MacPrefsVelantoris.txt"));
        // A first start is no failure: no message.
        QVERIFY(boxes.boxes.isEmpty());
    }

    // With no recent files there are 23 lines. The 13 header lines come first. Then NbrRecents,
    // its count and the default entry -1 make 16. CheckAtStart, false and the automatic flag 1
    // make 19. The text-size label and 72 make 21. The voice row -1 makes 22, and the empty
    // Audacity folder makes 23.
    void firstStartWritesTheDefaults()
    {
        QStringList lines = readLines();
        QCOMPARE(lines.size(), 23);
        // The window's position as it was written; the platform may still have moved the
        // window by its frame since (the splash window showing in front of it does).
        const QMargins frame(MW()->geometry().left() - MW()->frameGeometry().left(),
                             MW()->geometry().top() - MW()->frameGeometry().top(), 0, 0);
        QVERIFY2(qAbs(lines.at(11).toInt() - MW()->geometry().top()) <= frame.top(), qPrintable(lines.at(11)));
        QVERIFY2(qAbs(lines.at(12).toInt() - MW()->geometry().left()) <= frame.left(), qPrintable(lines.at(12)));
        // Placeholders take the place of the two positions, so the whole list can be compared at
        // once.
        lines[11] = lines[12] = QStringLiteral("(position)");
        // The reference length is written with the locale's decimal point and five decimals, for
        // example "135.00000" when the point is a dot.
        const QStringList expected = {
            "PrefsVersion", "8", "Ref Length", QStringLiteral("135") + QLocale().decimalPoint() + "00000",
            "Units", "0", "Langage", AutoLangModule::kAutoLangage(), "Orientation", "2", "Old MW position",
            "(position)", "(position)", "NbrRecents", "0", "-1", "CheckAtStart", "false", "1", "Taille du Texte", "72", "-1", ""};
        QCOMPARE(lines, expected);
    }

    void writtenValuesReadBack()
    {
        // The paths hold accents, an apostrophe and spaces, so the written lines must keep them
        // intact.
        const QStringList paths = {makeDocument("Lettres d'été/résumé final.txt"),
                                   makeDocument("with space/a b.txt"), makeDocument("Zeta/z.txt")};
        for (const QString &p : paths)
            ModMenuRecents20140124::AddInRecents(FolderItem(p));
        App()->Longueur = 123.45678;
        App()->Unit = 3;
        App()->Orientation = 1;
        DivivBasic::Langage = 2;
        AutoLangModule::Automatic = false;
        SparkleModule::CheckAtStart = true;
        DivivMabo::TailleDuTexte = 31;
        DivivMabo::LangageIndex = 5;
        DivivMabo::AudacityFolder = QStringLiteral("/tmp/Ä folder");
        ModMenuRecents20140124::IndexDefaultRecent = 2;
        QVERIFY(App()->WritePreferences());
        const QStringList written = readLines();
        // One more line for each of the three recent paths.
        QCOMPARE(written.size(), 23 + 3);

        // Resetting to the start-up values first proves that every value checked below came from
        // the file.
        startUpValues();
        App()->ReadPreferences();
        QCOMPARE(App()->Longueur, 123.45678);
        // The scale is the reference length divided by 500: 123.45678 / 500 = 0.24691356.
        QCOMPARE(App()->Scale, 123.45678 / 500.0);
        QCOMPARE(App()->Unit, 3);
        QCOMPARE(App()->Orientation, 1);
        QCOMPARE(DivivBasic::Langage, 2);
        QVERIFY(!AutoLangModule::Automatic);
        QVERIFY(SparkleModule::CheckAtStart);
        QCOMPARE(DivivMabo::TailleDuTexte, 31);
        QCOMPARE(DivivMabo::LangageIndex, 5);
        QCOMPARE(DivivMabo::AudacityFolder, QStringLiteral("/tmp/Ä folder"));
        QCOMPARE(ModMenuRecents20140124::IndexDefaultRecent, 2);
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 3);
        QStringList listed;
        for (int i = 0; i < MW()->LBRecents()->ListCount(); ++i)
            listed << MW()->LBRecents()->Cell(i, 1);
        QCOMPARE(listed, QStringList(written.mid(15, 3)));
        for (const QString &p : paths)
            QVERIFY(listed.contains(QFileInfo(p).absoluteFilePath()));
        // And written again, line for line the same.
        QVERIFY(App()->WritePreferences());
        QCOMPARE(readLines(), written);
    }

    // The file names three paths: a kept file, a missing one, and the kept file again. It also
    // names 4 as the default entry. Only one path survives, the stored default becomes -1, and the
    // dropping shows no box.
    void missingAndDuplicatePathsAreDropped()
    {
        const QString kept = makeDocument("Keep/k.txt");
        QStringList lines = header(8);
        lines << "NbrRecents" << "3" << kept << docs.filePath("Gone/g.txt") << kept << "4"
              << "CheckAtStart" << "false" << "0" << "Taille du Texte" << "40" << "2" << "";
        writeLines(lines);
        startUpValues();
        App()->ReadPreferences();
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 1);
        QCOMPARE(ModMenuRecents20140124::IndexDefaultRecent, -1);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(App()->WritePreferences());
        // The rewrite no longer names the missing path.
        QVERIFY(!readLines().contains(docs.filePath("Gone/g.txt")));
    }

    void versionGates_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("tail");      // the lines after the recent paths
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("checkAtStart");
        QTest::addColumn<int>("textSize");
        QTest::addColumn<int>("voiceRow");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("defaultRecent");
        // The language an automatic setting gives. A file whose automatic flag is on yields it in
        // place of the stored 2.
        const int system = AutoLangModule::kAutoLangage().toInt();
        // Versions 2 and 3 have no default-entry line: the two lines after the paths are the
        // update pair; version 2 reads nothing more.
        QTest::newRow("2") << 2 << QStringList{"CheckAtStart", "true", "0", "Taille du Texte", "40"}
                           << true << 2 << true << 72 << -1 << QString() << -1;
        // Version 3 reads nothing past the automatic flag, so the label line can hold anything and
        // the text size stays 72.
        QTest::newRow("3, automatic") << 3 << QStringList{"CheckAtStart", "true", "1", "x", "40"}
                                      << true << system << true << 72 << -1 << QString() << -1;
        QTest::newRow("3, fixed") << 3 << QStringList{"CheckAtStart", "false", "0", "x", "40"}
                                  << false << 2 << false << 72 << -1 << QString() << -1;
        QTest::newRow("4") << 4 << QStringList{"7", "CheckAtStart", "true", "0", "Taille du Texte", "40", "3"}
                           << false << 2 << true << 72 << -1 << QString() << -1;
        // Version 6 reads the text size 40 but not yet the voice row.
        QTest::newRow("6") << 6 << QStringList{"7", "CheckAtStart", "true", "0", "Taille du Texte", "40", "3", "/f"}
                           << false << 2 << true << 40 << -1 << QString() << -1;
        // Only the exact word "true" turns the update check on, so "yes" leaves it off. Version 7
        // reads the voice row 3 but not the folder.
        QTest::newRow("7") << 7 << QStringList{"7", "CheckAtStart", "yes", "0", "Taille du Texte", "40", "3", "/f"}
                           << false << 2 << false << 40 << 3 << QString() << -1;
        // Version 8 reads every line, the folder included.
        QTest::newRow("8") << 8 << QStringList{"7", "CheckAtStart", "true", "0", "Taille du Texte", "40", "3", "/f"}
                           << false << 2 << true << 40 << 3 << QStringLiteral("/f") << -1;
    }
    void versionGates()
    {
        QFETCH(int, version);
        QFETCH(QStringList, tail);
        QFETCH(bool, automatic);
        QFETCH(int, language);
        QFETCH(bool, checkAtStart);
        QFETCH(int, textSize);
        QFETCH(int, voiceRow);
        QFETCH(QString, folder);
        QFETCH(int, defaultRecent);
        // No recent file: n = 0, so a stored default entry becomes -1 all the same.
        writeLines(header(version) + QStringList{"NbrRecents", "0"} + tail);
        startUpValues();
        App()->ReadPreferences();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(App()->Longueur, 200.5);
        QCOMPARE(App()->Unit, 1);
        QCOMPARE(App()->Orientation, 1);
        QCOMPARE(AutoLangModule::Automatic, automatic);
        QCOMPARE(DivivBasic::Langage, language);
        QCOMPARE(SparkleModule::CheckAtStart, checkAtStart);
        QCOMPARE(DivivMabo::TailleDuTexte, textSize);
        QCOMPARE(DivivMabo::LangageIndex, voiceRow);
        QCOMPARE(DivivMabo::AudacityFolder, folder);
        QCOMPARE(ModMenuRecents20140124::IndexDefaultRecent, defaultRecent);
    }

    // Every item the empty file lacks reads as zero, and the scale follows as 0. The items behind
    // absent version lines keep their start-up values: text size 72, voice row -1, update check
    // off. An empty file shows no box.
    void emptyFileGivesZeros()
    {
        writeBytes(QByteArray());
        startUpValues();
        App()->ReadPreferences();
        QCOMPARE(App()->Longueur, 0.0);
        QCOMPARE(App()->Scale, 0.0);
        QCOMPARE(App()->Unit, 0);
        QCOMPARE(DivivBasic::Langage, 0);
        QVERIFY(AutoLangModule::Automatic);
        QCOMPARE(App()->Orientation, 0);
        QCOMPARE(ModMenuRecents20140124::NbrRecents, 0);
        QVERIFY(!SparkleModule::CheckAtStart);
        QCOMPARE(DivivMabo::TailleDuTexte, 72);
        QCOMPARE(DivivMabo::LangageIndex, -1);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void damagedFilesNeverStopTheStartUp_data()
    {
        QTest::addColumn<QByteArray>("content");
        // One complete version 8 file, cut below at byte counts that fall inside labels, numbers
        // and paths, the last one 3 bytes short of the end.
        QByteArray full = (header(8) + QStringList{"NbrRecents", "2", "/no/such/a.txt", "/no/such/b.txt", "1",
                                                   "CheckAtStart", "true", "0", "Taille du Texte", "40", "3",
                                                   "/folder"})
                              .join('\n').toUtf8() + '\n';
        for (int cut : {1, 13, 40, 95, 120, 150, int(full.size()) - 3})
            QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << full.left(cut);
        // The fixed seed gives the same 64 KB of random bytes on every run.
        QRandomGenerator gen(42);
        QByteArray random(64 * 1024, Qt::Uninitialized);
        for (char &c : random)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << random;
        // A recent count of two billion followed by a single path.
        QTest::newRow("huge count") << (header(8) + QStringList{"NbrRecents", "2000000000", "/x"}).join('\n').toUtf8();
        QTest::newRow("negative numbers") << (QStringList{"PrefsVersion", "-5", "Ref Length", "-1", "Units", "-7"}).join('\n').toUtf8();
        // A single line of 100 MB where a recent path is expected.
        QByteArray huge = header(8).join('\n').toUtf8() + "\nNbrRecents\n1\n";
        huge.append(QByteArray(100 * 1024 * 1024, 'a'));
        huge.append("\n-1\nCheckAtStart\nfalse\n1\nTaille du Texte\n50\n-1\n\n");
        QTest::newRow("100 MB line") << huge;
    }
    // Whatever was read, the following write must succeed and give the full layout: 23 lines plus
    // one per recent path kept. The /no/such paths are dropped, for example, which leaves 23
    // lines.
    void damagedFilesNeverStopTheStartUp()
    {
        QFETCH(QByteArray, content);
        writeBytes(content);
        // This drops this test's reference to the content before the read, which matters for the
        // 100 MB row.
        content.clear();
        startUpValues();
        App()->ReadPreferences();
        QVERIFY(App()->WritePreferences());
        QCOMPARE(readLines().size(), 23 + ModMenuRecents20140124::NbrRecents);
    }

    void unreadableFileIsReportedAndRewritten()
    {
        // The file's place taken by a folder: it exists, but cannot be read as a file.
        QVERIFY(QFile::remove(prefFile()));
        QVERIFY(QDir().mkdir(prefFile()));
        startUpValues();
        boxes.clear();
        App()->ReadPreferences();
        // At least one box must be there before first() is used.
        QVERIFY(boxes.boxes.size() >= 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("MacPrefsVelantoris.txt. ") + DivivBasic::ReadFileError);
        QCOMPARE(boxes.boxes.first().title, DivivBasic::Warning + " !");
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconCaution));
        // The rewrite that follows cannot replace a folder either, and says so.
        QCOMPARE(boxes.boxes.size(), 2);
        // The write error starts with the file name and a newline, the same form the failed writes
        // below show.
        QVERIFY(boxes.boxes.at(1).text.startsWith("MacPrefsVelantoris.txt\n"));
        // Removing the folder lets the later tests write the file again.
        QVERIFY(QDir().rmdir(prefFile()));
        boxes.clear();
    }

    void aFileThatCannotBeWrittenKeepsTheOldOne()
    {
        QVERIFY(App()->WritePreferences());
        const QStringList before = readLines();
        const QString saved = App()->PrefFile;
        // A path inside a folder that does not exist, so the write has nowhere to go.
        App()->PrefFile = docs.filePath("no-such-folder/MacPrefsVelantoris.txt");
        boxes.clear();
        QVERIFY(!App()->WritePreferences());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("MacPrefsVelantoris.txt\n") + DivivBasic::StrDestDoesNotExistError);
        // The path is put back before comparing, because readLines reads through PrefFile.
        App()->PrefFile = saved;
        QCOMPARE(readLines(), before);
        boxes.clear();
    }

    // The in-use flag stands while the file is read or written, through the messages of a
    // failed attempt, and falls when the attempt is over, failed or not.
    void fileInUseOnlyWhileReadOrWritten_data()
    {
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QList<bool>>("inUseAtEachMessage");
        // A plain read or write shows no box, so no flag is recorded.
        QTest::newRow("reading") << true << QString() << QList<bool>{};
        QTest::newRow("writing") << false << QString() << QList<bool>{};
        // The read error, then the rewrite's own error.
        QTest::newRow("reading a folder") << true << QStringLiteral("folder") << QList<bool>{true, true};
        // The one box of the failed write.
        QTest::newRow("writing into a missing folder") << false << QStringLiteral("missing folder") << QList<bool>{true};
    }
    void fileInUseOnlyWhileReadOrWritten()
    {
        QFETCH(bool, reading);
        QFETCH(QString, obstacle);
        QFETCH(QList<bool>, inUseAtEachMessage);
        // The write first makes sure the file exists, so that the obstacle below replaces a real
        // file.
        QVERIFY(App()->WritePreferences());
        const QString saved = App()->PrefFile;
        if (obstacle == "folder") {
            QVERIFY(QFile::remove(prefFile()));
            QVERIFY(QDir().mkdir(prefFile()));
        } else if (obstacle == "missing folder") {
            App()->PrefFile = docs.filePath("no-such-folder/MacPrefsVelantoris.txt");
        }
        // Whether the test passes or a check returns early, this puts back the file's place and
        // path. It also installs the recorder again in place of the responder set below.
        const auto restore = qScopeGuard([this, saved, obstacle] {
            if (obstacle == "folder")
                QDir().rmdir(saved);
            App()->PrefFile = saved;
            boxes.install();
            boxes.clear();
        });
        QList<bool> inUse;
        // At each box, this notes whether the file counts as in use, then answers Ok.
        MessageBoxSeam::setBoxResponder([&inUse](const MessageBoxSeam::BoxRequest &) {
            inUse << App()->PreferencesFileInUse;
            return int(MessageBoxSeam::Ok);
        });
        startUpValues();
        if (reading)
            App()->ReadPreferences();
        else
            App()->WritePreferences();
        QCOMPARE(inUse, inUseAtEachMessage);
        QVERIFY(!App()->PreferencesFileInUse);
    }

    // Room for less than the new file (a file-size limit, as a full disk): the old file
    // stays whole, the message says why, and the result says the write failed.
    void aFileThatDoesNotFitKeepsTheOldOne()
    {
        QVERIFY(App()->WritePreferences());
        QFile f(prefFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QString audacityFolder = DivivMabo::AudacityFolder;
        DivivMabo::AudacityFolder = QStringLiteral("/a/folder/changed/since");
        boxes.clear();
        bool written = true;
        {
            // A limit of half the old file's size leaves no room for the new content. active()
            // shows the limit took hold, and it ends with this block, before the checks.
            FileSizeLimit fileSize(before.size() / 2);
            QVERIFY(fileSize.active());
            written = App()->WritePreferences();
        }
        // The folder value is restored before any check, so that a failing check cannot leave it
        // changed.
        DivivMabo::AudacityFolder = audacityFolder;
        QVERIFY(!written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("MacPrefsVelantoris.txt\n") + DivivBasic::StrNotEnoughMemory});
        // Hidden files are listed too, because the temporary copies start with a dot. Only the
        // file itself may remain.
        QCOMPARE(QFileInfo(prefFile()).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("MacPrefsVelantoris.txt")});
        boxes.clear();
    }

    // A file the user may not write (mode 0444): it is not replaced, and the message says
    // access was denied.
    void aFileTheUserMayNotWriteIsLeftAsItIs()
    {
        QVERIFY(App()->WritePreferences());
        QFile f(prefFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Read-only for everyone, mode 0444. The guard below puts back owner read and write.
        QVERIFY(QFile::setPermissions(prefFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QString audacityFolder = DivivMabo::AudacityFolder;
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(prefFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            DivivMabo::AudacityFolder = audacityFolder;
            boxes.clear();
        });
        DivivMabo::AudacityFolder = QStringLiteral("/a/folder/changed/since");
        boxes.clear();
        bool written = true;
        {
            FilePermissionsApply permissions;
            // If the file still opens for writing, the mode does not bind this user and the test
            // is skipped.
            if (QFile(prefFile()).open(QIODevice::ReadWrite))
                QSKIP("File permissions do not hold for this user: nothing refuses the write.");
            written = App()->WritePreferences();
        }
        QVERIFY(!written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("MacPrefsVelantoris.txt\n") + DivivBasic::StrAccessDenied});
        QCOMPARE(QFileInfo(prefFile()).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("MacPrefsVelantoris.txt")});
    }

    // Temporary copies that writes killed halfway left beside the file go with the next
    // write; nothing else in the folder does, however close its name.
    void leftoversOfKilledWritesAreRemoved()
    {
        QVERIFY(App()->WritePreferences());
        const QDir folder = QFileInfo(prefFile()).dir();
        // A leftover is a dot, the file's name, ".velantoris-save." and exactly six letters.
        const QStringList leftovers{QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.AbCdEf"),
                                    QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.zzzZZZ")};
        // Each of these differs from that form in one point: five or seven characters, a digit, a
        // hyphen, a missing dot, no leading dot, another base name, another file, or no save
        // suffix.
        const QStringList others{QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.AbCdE"),
                                 QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.AbCdEfG"),
                                 QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.AbC1Ef"),
                                 QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.AbCd-f"),
                                 QStringLiteral(".MacPrefsVelantoris.txt.velantoris-saveAbCdEf"),
                                 QStringLiteral("MacPrefsVelantoris.txt.velantoris-save.AbCdEf"),
                                 QStringLiteral(".MacPrefsVelantoris.velantoris-save.AbCdEf"),
                                 QStringLiteral(".Notes.txt.velantoris-save.AbCdEf"),
                                 QStringLiteral("MacPrefsVelantoris.txt.AbCdEf")};
        for (const QString &name : leftovers + others) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A folder whose name has the leftover's form stays, because only files are removed.
        QVERIFY(folder.mkdir(QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.FolDer")));
        QVERIFY(App()->WritePreferences());
        QStringList expected = others;
        expected << QStringLiteral("MacPrefsVelantoris.txt") << QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.FolDer");
        expected.sort();
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
        for (const QString &name : others)
            QVERIFY(QFile::remove(folder.filePath(name)));
        QVERIFY(folder.rmdir(QStringLiteral(".MacPrefsVelantoris.txt.velantoris-save.FolDer")));
    }

    void choosingAVoiceRewritesTheFile()
    {
        QVERIFY(App()->WritePreferences());
        // Selecting row 2 and calling the change handler as a user's choice would.
        MW()->LBVoice()->SetSelected(2, true);
        MW()->LBVoice_Change();
        QCOMPARE(readLines().at(21 + ModMenuRecents20140124::NbrRecents), QStringLiteral("2"));
    }

    void quittingDoesNotWriteTheFile()
    {
        // The file is written and then removed, so any write while closing would show as the file
        // coming back.
        QVERIFY(App()->WritePreferences());
        QFile::remove(prefFile());
        App()->SomeThingHasChanged = false;
        QVERIFY(!App()->DoClose());
        QVERIFY(!QFileInfo::exists(prefFile()));
    }
};

VELANTORIS_APP_TEST_MAIN(PreferencesTest)
#include "PreferencesTest.moc"
