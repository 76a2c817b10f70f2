// Saves that fail or meet a folder that refuses new files: a failed save says so, leaves the
// file exactly as it was and keeps the text unsaved; a document in a read-only folder is
// saved over itself, only when the whole new text fits.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "platform/files/FolderItem.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"
#include "support/FilePermissions.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>

class SaveFailuresTest : public QObject, private DocumentFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startDocuments(); }
    void init() { resetDocuments(); }

    // A save to a place that cannot hold the file: a folder that does not exist, or a name
    // taken by a folder.
    void aFailedWriteSaysSoAndChangesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder missing") << QStringLiteral("no-such-folder/file.txt");
        QTest::newRow("a folder") << QStringLiteral("occupied");
    }
    void aFailedWriteSaysSoAndChangesNothing()
    {
        QFETCH(QString, target);
        QDir().mkpath(path(QStringLiteral("occupied")));
        const QString p = writeFile(QStringLiteral("failing.txt"), "failing");
        open(p);
        type(QStringLiteral(" more"));
        const QStringList listed = listedPaths();
        saveAnswer = path(target);
        QVERIFY(App()->_MenuSaveAs_Action());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("La sauvegarde a échoué."));
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::StyleOk));
        QVERIFY(boxes.boxes.first().title.isEmpty());
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(MenuSave()->isVisible());
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), p);
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("failing.txt"));
        QCOMPARE(listedPaths(), listed);
        QCOMPARE(ta()->toPlainText(), QStringLiteral("failing more"));
        QVERIFY(!QFileInfo(path(target)).isFile());
    }

    // A folder that the user may not write to, holding a file that they may: the atomic
    // write needs a new file beside the document, so the document is saved over itself;
    // the preferences file, which must never be torn, is still only ever replaced whole.
    void savingIntoAReadOnlyFolder()
    {
        const QString folder = path(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        const QString p = writeFile(QStringLiteral("read-only/kept.txt"), "first");
        open(p);
        replaceText(QStringLiteral("second"));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        {
            FilePermissionsApply permissions;
            if (!FilePermissionsApply::hold(folder))
                QSKIP("File permissions do not hold for this user: nothing refuses the temporary file.");
            QVERIFY(App()->_MenuSave_Action());
            FolderItem atomic(p);
            QVERIFY(!atomic.WriteAll("torn"));
            QCOMPARE(atomic.LastErrorCode, 102);
        }
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(contents(p), QByteArray("second"));
        QVERIFY(!App()->SomeThingHasChanged);
        QVERIFY(!MenuSave()->isVisible());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
    }

    // A file the user may not write (mode 0444) in a folder they may: saving over it, by
    // Save or by Save As, leaves it as it was, says the save failed and keeps the text
    // unsaved, as a write to it would; nothing is left beside it.
    void savingOverAFileTheUserMayNotWrite_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("Save") << false;
        QTest::newRow("Save As") << true;
    }
    void savingOverAFileTheUserMayNotWrite()
    {
        QFETCH(bool, saveAs);
        const QString folder = QStringLiteral("may-not-write-%1").arg(saveAs);
        const QString locked = writeFile(folder + QStringLiteral("/locked.txt"), "locked");
        const QString current = saveAs ? writeFile(folder + QStringLiteral("/current.txt"), "current") : locked;
        open(current);
        type(QStringLiteral(" changed"));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        const QStringList before = QDir(path(folder)).entryList(QDir::Files | QDir::Hidden);
        {
            FilePermissionsApply permissions;
            if (QFile(locked).open(QIODevice::ReadWrite))
                QSKIP("File permissions do not hold for this user: nothing refuses the write.");
            if (saveAs) {
                saveAnswer = locked;
                QVERIFY(App()->_MenuSaveAs_Action());
            } else {
                QVERIFY(App()->_MenuSave_Action());
            }
        }
        QCOMPARE(contents(locked), QByteArray("locked"));
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("La sauvegarde a échoué.")});
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(MenuSave()->isVisible());
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), current);
        QCOMPARE(QDir(path(folder)).entryList(QDir::Files | QDir::Hidden), before);
    }

    // A save that does not fit (a file-size limit, as a full disk) leaves the file exactly as
    // it was, says so, and keeps the document unsaved, so that quitting still asks. In a
    // folder that refuses new files the document is saved over itself only when the whole
    // new text fits.
    void aSaveThatDoesNotFitKeepsTheFile_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("12,000 bytes, 8 KiB left") << 31 << 12000 << 8192 << false;
        QTest::newRow("40,000 bytes, 8 KiB left") << 31 << 40000 << 8192 << false;
        QTest::newRow("over itself, 12,288 bytes over 10,000") << 10000 << 12288 << 11000 << true;
        QTest::newRow("over itself, 40,000 bytes over 10,000") << 10000 << 40000 << 11000 << true;
    }
    void aSaveThatDoesNotFitKeepsTheFile()
    {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(int, limit);
        QFETCH(bool, readOnlyFolder);
        const QString folder = path(QStringLiteral("full-%1").arg(QTest::currentDataTag()));
        const QByteArray old = QByteArray("old line\n").repeated(oldSize / 9 + 1).left(oldSize);
        const QString p = writeFile(QFileInfo(folder).fileName() + QStringLiteral("/kept.txt"), old);
        open(p);
        replaceText(QString::fromLatin1(QByteArray("new line\n").repeated(newSize / 9 + 1).left(newSize)));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        std::optional<FilePermissionsApply> permissions;
        if (readOnlyFolder) {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            permissions.emplace();
            if (!FilePermissionsApply::hold(folder))
                QSKIP("File permissions do not hold for this user: nothing refuses the temporary file.");
        }
        {
            FileSizeLimit fileSize(limit);
            QVERIFY(fileSize.active());
            QVERIFY(App()->_MenuSave_Action());
        }
        permissions.reset();

        QCOMPARE(contents(p), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.txt")});
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("La sauvegarde a échoué.")});
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(MenuSave()->isVisible());
        // Quitting asks; Cancel keeps the text, which can still be saved.
        QVERIFY(App()->DoClose());
        QCOMPARE(boxes.dialogs.size(), 1);
        QCOMPARE(runUntilQuit(), -7);
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p).size(), qsizetype(newSize));
        QVERIFY(!App()->SomeThingHasChanged);
    }
};

VELANTORIS_APP_TEST_MAIN(SaveFailuresTest)
#include "SaveFailuresTest.moc"
