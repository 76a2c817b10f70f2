// File error messages: the file's name and the text for its error code, in the interface
// language, in a caution box titled with the warning text.
#include "app/App.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/files/FolderItem.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

class FileErrorsTest : public QObject {
    Q_OBJECT

private:
    // Collects the boxes the application would show; each test clears it before the call it
    // checks.
    MessageBoxRecorder boxes;

    // Sets LastErrorCode directly, so no file is touched; only the name Lettre.txt shows up in the
    // messages.
    static FolderItem itemWithCode(int code)
    {
        FolderItem f(QStringLiteral("/tmp/notes/Lettre.txt"));
        f.LastErrorCode = code;
        return f;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The language tables set the menu captions too: the menu bar must exist.
        Velantoris::StartUpRoutine(*App());
    }

    void messages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // Codes 100 to 105 give the file name and then a fixed text; any other code, such as 7,
        // 106 or -36, gets the "Error Read/Write. file:" form with the number in parentheses.
        QTest::newRow("100") << 0 << 100 << "Lettre.txt\nDestination does not exist." << "Warning !";
        QTest::newRow("101") << 0 << 101 << "Lettre.txt\nFile not found." << "Warning !";
        QTest::newRow("102") << 0 << 102 << "Lettre.txt\nAccess denied." << "Warning !";
        QTest::newRow("103") << 0 << 103 << "Lettre.txt\nOut of memory." << "Warning !";
        QTest::newRow("104") << 0 << 104 << "Lettre.txt\nFile in use." << "Warning !";
        QTest::newRow("105") << 0 << 105 << "Lettre.txt\nInvalid name or file already exist." << "Warning !";
        QTest::newRow("7") << 0 << 7 << "Error Read/Write. file: Lettre.txt\nUnknown error I/O  (7)." << "Warning !";
        QTest::newRow("106") << 0 << 106 << "Error Read/Write. file: Lettre.txt\nUnknown error I/O  (106)."
                             << "Warning !";
        QTest::newRow("-36") << 0 << -36 << "Error Read/Write. file: Lettre.txt\nUnknown error I/O  (-36)."
                             << "Warning !";
        // Language 1 gives French texts and language 2 German; the title follows the language too.
        QTest::newRow("French 101") << 1 << 101 << "Lettre.txt\nFichier introuvable." << "Attention !";
        QTest::newRow("French 106") << 1 << 106
                                    << "Erreur Lecture/Ecriture. Fichier: Lettre.txt\nErreur inconnue E/S  (106)."
                                    << "Attention !";
        QTest::newRow("German 102") << 2 << 102 << "Lettre.txt\nZugriff verweigert." << "Warnung !";
    }
    void messages()
    {
        QFETCH(int, language);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // Langage is set first and then applied with SetLangage; the last row's value (2) is still
        // set for the test functions that follow, which check no text.
        DivivBasic::Langage = language;
        DivivBasic::SetLangage();
        boxes.clear();
        // A non-zero code is reported and gives false.
        QVERIFY(!App()->AfficheFileError(itemWithCode(code)));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, message);
        QCOMPARE(boxes.boxes.first().title, title);
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconCaution));
    }

    void noErrorNoMessage()
    {
        boxes.clear();
        // Code 0 gives true and shows nothing.
        QVERIFY(App()->AfficheFileError(itemWithCode(0)));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The second form also takes one given code as success; any other code is reported.
    void oneMoreCodeAsSuccess_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("alsoSuccess");
        QTest::addColumn<bool>("success");
        // Code 0 is success whatever the second code is; in the last row, 104 is reported because
        // only 101 counts as success there.
        QTest::newRow("no error") << 0 << 101 << true;
        QTest::newRow("the given code") << 104 << 104 << true;
        QTest::newRow("another code") << 104 << 101 << false;
    }
    void oneMoreCodeAsSuccess()
    {
        QFETCH(int, code);
        QFETCH(int, alsoSuccess);
        QFETCH(bool, success);
        boxes.clear();
        QCOMPARE(App()->AfficheFileError(itemWithCode(code), alsoSuccess), success);
        // Success shows no box, and a failure shows exactly one.
        QCOMPARE(boxes.boxes.size(), success ? 0 : 1);
    }

    void systemErrorsMapOntoTheCodes_data()
    {
        QTest::addColumn<int>("systemError");
        QTest::addColumn<int>("code");
        // Several system errors share a code (EACCES and EROFS give 102, ENOSPC and EFBIG give
        // 103); an unmapped one such as EIO passes through unchanged and then gets the
        // unknown-error message with its number.
        QTest::newRow("no such file") << ENOENT << 101;
        QTest::newRow("not a folder") << ENOTDIR << 100;
        QTest::newRow("permission") << EACCES << 102;
        QTest::newRow("read-only file system") << EROFS << 102;
        QTest::newRow("no space") << ENOSPC << 103;
        QTest::newRow("file-size limit") << EFBIG << 103;
        QTest::newRow("busy") << EBUSY << 104;
        QTest::newRow("name too long") << ENAMETOOLONG << 105;
        QTest::newRow("other") << EIO << EIO;
    }
    void systemErrorsMapOntoTheCodes()
    {
        QFETCH(int, systemError);
        QFETCH(int, code);
        QCOMPARE(FolderItem::ErrorCodeFor(systemError), code);
    }

    void lookUpGivesTheCodeOfAMissingFile()
    {
        // An existing folder gives 0, a missing file in an existing folder gives 101, and a
        // missing parent folder gives 100; an empty path gives no item at all.
        QCOMPARE(FolderItem::GetFolderItem(QStringLiteral("/tmp"))->LastErrorCode, 0);
        QCOMPARE(FolderItem::GetFolderItem(QStringLiteral("/tmp/velantoris-none.txt"))->LastErrorCode, 101);
        QCOMPARE(FolderItem::GetFolderItem(QStringLiteral("/velantoris-none/x.txt"))->LastErrorCode, 100);
        QVERIFY(!FolderItem::GetFolderItem(QString()));
    }
};

VELANTORIS_APP_TEST_MAIN(FileErrorsTest)
#include "FileErrorsTest.moc"
