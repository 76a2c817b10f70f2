// The recent-files list and its submenu in the File menu: entries added by Open and Save,
// sorted and unique; reopening, withdrawing and erasing from the submenu; a missing file;
// the preferences file that keeps the list; the submenu in the interface language.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "localisation/ModMenuRecents20140124.h"
#include "localisation/SubMenu.h"
#include "platform/seams/FileDialogSeam.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/FilePermissions.h"
#include "support/MessageBoxRecorder.h"
#include "support/PreferencesFileLines.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace Recents = ModMenuRecents20140124;

// The tests drive the real menu handlers: file dialogs are answered from openAnswer and saveAnswer
// through the seam responders, and message boxes and dialogs are answered and recorded by boxes.
// Every test starts from the emptied list that init() rebuilds.
class RecentFilesTest : public QObject {
    Q_OBJECT

private:
    // Holds every box and dialog shown, in order, and supplies the answers set with setBoxAnswer
    // and setDialogAnswer; init() clears it and restores the defaults.
    MessageBoxRecorder boxes;
    // Every file a test writes lives under this folder, and the name of each file's parent folder
    // becomes the first half of its key: "Notes/a.txt" is listed as "Notes:a.txt".
    QTemporaryDir dir;
    // What the Open dialog seam returns; init() resets it, so a test that never sets it hands the
    // dialog std::nullopt.
    std::optional<QString> openAnswer;
    // What the Save dialog seam returns; it is reset in init() like openAnswer.
    std::optional<QString> saveAnswer;

    // Creates the parent folders first, so nested names such as "one/Notes/a.txt" work. A short
    // write counts as a failure, and qFatal is used because this helper returns a value. Returns
    // the full path under dir.
    QString writeFile(const QString &name, const QByteArray &bytes = "text") const
    {
        const QString p = dir.filePath(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }
    // The path is stored before the handler runs so that the Open responder installed in
    // initTestCase returns it; the handler's boolean result must be true.
    void open(const QString &p)
    {
        openAnswer = p;
        QVERIFY(App()->_MenuOpen_Action());
    }

    // The QMenu behind the File menu item, whose action list is where the recent-files submenu is
    // inserted and removed.
    static QMenu *fileMenu() { return FichierMenu()->menu(); }
    // Object names, in menu order, so a test can compare the whole layout at once rather than look
    // for single items.
    static QStringList fileMenuNames()
    {
        QStringList names;
        for (QAction *a : fileMenu()->actions())
            names << a->objectName();
        return names;
    }
    // Null when MenuRecent() gives no item, which is how the File menu looks while the list is
    // empty.
    static QMenu *root()
    {
        QAction *item = MenuRecent();
        return item ? item->menu() : nullptr;
    }
    // qobject_cast gives null for any action that is not a SubMenu. Such nulls stay in the list so
    // that positions still match the menu, and callers check each element.
    static QList<SubMenu *> items()
    {
        QList<SubMenu *> list;
        if (QMenu *r = root())
            for (QAction *a : r->actions())
                list << qobject_cast<SubMenu *>(a);
        return list;
    }
    // The entry whose caption is the key, and its command at position 0 (open) or 1
    // (withdraw).
    static SubMenu *entry(const QString &key)
    {
        // The first caption that matches wins; keys are unique, so at most one can match.
        for (SubMenu *s : items())
            if (s && s->text() == key)
                return s;
        return nullptr;
    }
    // Null unless the entry has exactly two commands, so a malformed entry shows up as a null
    // command rather than an out-of-range index; which is 0 for open and 1 for withdraw.
    static SubMenu *command(const QString &key, int which)
    {
        SubMenu *e = entry(key);
        if (!e || !e->menu() || e->menu()->actions().size() != 2)
            return nullptr;
        return qobject_cast<SubMenu *>(e->menu()->actions().at(which));
    }
    // Column 0 of the list box holds the keys, in the order the list keeps them.
    static QStringList keys()
    {
        QStringList k;
        ListBox *list = MW()->LBRecents();
        for (int i = 0; i < list->ListCount(); ++i)
            k << list->Cell(i, 0);
        return k;
    }
    // Column 1 holds the full paths, row for row with the keys.
    static QStringList paths()
    {
        QStringList p;
        ListBox *list = MW()->LBRecents();
        for (int i = 0; i < list->ListCount(); ++i)
            p << list->Cell(i, 1);
        return p;
    }
    // The lines of the preferences file that follow the label "NbrRecents": the count, the
    // paths, then the default-entry number. Nothing when the file is missing.
    static std::optional<QStringList> storedRecentLines()
    {
        // preferencesFileLines() gives nothing when the file is missing, and that is passed on.
        const std::optional<QStringList> file = preferencesFileLines();
        if (!file)
            return std::nullopt;
        const QStringList &lines = *file;
        // A file without the label also gives nothing, so a test can tell it apart from an empty
        // list.
        const qsizetype label = lines.indexOf(QStringLiteral("NbrRecents"));
        if (label < 0)
            return std::nullopt;
        // With a count line of "2", mid takes 4 lines: the count, two paths and the default-entry
        // number. A count line that is not a number reads as 0 and yields 2 lines.
        return lines.mid(label + 1, lines.value(label + 1).toInt() + 2);
    }
    // Builds the expected block in the stored layout: for {p} it gives {"1", p,
    // IndexDefaultRecent}, and for {} it gives {"0", IndexDefaultRecent}.
    static QStringList storedLinesFor(const QStringList &paths)
    {
        return QStringList{QString::number(paths.size())} + paths
               + QStringList{QString::number(Recents::IndexDefaultRecent)};
    }

    // The number is set before SetLangage() applies it; in these tests 0 is English, 1 French and
    // 2 German.
    static void setLanguage(qint32 langage)
    {
        DivivBasic::Langage = langage;
        DivivBasic::SetLangage();
    }

    // What the submenu must look like for the listed keys, in the current texts.
    static void checkSubmenu(const QStringList &expectedKeys)
    {
        // The submenu holds the entries, then a separator, then the erase command. Tags count from
        // 1 by position: with two keys the entries are 1 and 2, the separator is 3 and erase is 4.
        const QList<SubMenu *> all = items();
        QCOMPARE(all.size(), expectedKeys.size() + 2);
        for (int i = 0; i < expectedKeys.size(); ++i) {
            SubMenu *e = all.at(i);
            QVERIFY(e);
            QCOMPARE(e->text(), expectedKeys.at(i));
            QCOMPARE(e->Tag, i + 1);
            QVERIFY(e->menu());
            const QList<QAction *> commands = e->menu()->actions();
            QCOMPARE(commands.size(), 2);
            QCOMPARE(commands.at(0)->text(), Recents::StrLoadFile);
            // Both commands of an entry carry that entry's tag, which is how a command finds the
            // row it acts on.
            QCOMPARE(qobject_cast<SubMenu *>(commands.at(0))->Tag, i + 1);
            QCOMPARE(commands.at(1)->text(), Recents::StrWithdrawFromList);
            QCOMPARE(qobject_cast<SubMenu *>(commands.at(1))->Tag, i + 1);
        }
        // The separator sits right after the last entry, at index expectedKeys.size().
        SubMenu *separator = all.at(expectedKeys.size());
        QVERIFY(separator && separator->isSeparator());
        QCOMPARE(separator->Tag, expectedKeys.size() + 1);
        SubMenu *erase = all.last();
        QVERIFY(erase);
        QCOMPARE(erase->text(), Recents::StrEraseFileList);
        QCOMPARE(erase->Tag, expectedKeys.size() + 2);
    }

    // Built once; its seven names are the File menu with no submenu, with the separator at index
    // 3.
    static const QStringList &fileMenuOfAFirstStart()
    {
        static const QStringList names{"MenuOpen", "MenuSave", "MenuSaveAs", "UntitledSeparator",
                                       "FilePrtOptions", "MenuPrint", "FileQuit"};
        return names;
    }
    // The submenu goes right below MenuOpen at index 1, which makes eight names.
    static QStringList fileMenuWithTheSubmenu()
    {
        QStringList names = fileMenuOfAFirstStart();
        names.insert(1, QStringLiteral("MenuRecent"));
        return names;
    }

private Q_SLOTS:
    // The responders are installed before start-up so that every dialog from then on is answered
    // from the members. The lambdas capture this, which is why cleanupTestCase removes them.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        FileDialogSeam::setOpenResponder([this](const FileDialogSeam::OpenRequest &) { return openAnswer; });
        FileDialogSeam::setSaveResponder([this](const FileDialogSeam::SaveRequest &) { return saveAnswer; });
        Velantoris::StartUpRoutine(*App());
        App()->Event_Open();
    }

    void cleanupTestCase()
    {
        // Empty responders stop the seam from calling into this object once the tests are over.
        FileDialogSeam::setOpenResponder({});
        FileDialogSeam::setSaveResponder({});
    }

    // Every test starts in English with an empty list, as the erase command leaves it, and
    // without unsaved changes.
    void init()
    {
        // A clear changed flag means opening a file does not first stop at the save-changes
        // dialog.
        App()->SomeThingHasChanged = false;
        setLanguage(0);
        // Zeroing the count and clearing the rows before SetRecentsMenus() rebuilds the menus from
        // an empty list, which takes the submenu out of the File menu.
        Recents::NbrRecents = 0;
        MW()->LBRecents()->DeleteAllRows();
        Recents::SetRecentsMenus();
        // Runs the deferred deletions now, so fileMenuNames() and root() do not see objects left
        // from the previous test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.clear();
        // By default boxes are answered Ok and dialogs Cancel; a test that opens over changed text
        // switches dialogs to Alternate.
        boxes.setBoxAnswer(MessageBoxSeam::Ok);
        boxes.setDialogAnswer(MessageBoxSeam::DialogAnswer::Cancel);
        openAnswer.reset();
        saveAnswer.reset();
    }

    // Runs before init() has touched anything that the start-up built.
    void aFirstStartHasNoSubmenu()
    {
        // Here the File menu is still the one built at start-up, before any file has been opened.
        QCOMPARE(fileMenuNames(), fileMenuOfAFirstStart());
        QVERIFY(fileMenu()->actions().at(3)->isSeparator());
        QVERIFY(!MenuRecent());
        QCOMPARE(Recents::NbrRecents, 0);
        // The preferences file already holds an empty block: the count "0", then the default-entry
        // number.
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor({})));
    }

    void openingAFileInsertsTheSubmenuBelowOpen()
    {
        const QString p = writeFile(QStringLiteral("Notes/a.txt"));
        open(p);
        QCOMPARE(fileMenuNames(), fileMenuWithTheSubmenu());
        QVERIFY(fileMenu()->actions().at(1)->menu());
        // The item's submenu is the module's own MenuRecents, not a copy.
        QCOMPARE(root(), Recents::MenuRecents.data());
        QCOMPARE(MenuRecent()->text(), Recents::MenuOpenRecentText);
        QCOMPARE(MenuRecent()->text(), QStringLiteral("Open a recent file"));
        checkSubmenu({QStringLiteral("Notes:a.txt")});
        QCOMPARE(Recents::StrLoadFile, QStringLiteral("Open"));
        QCOMPARE(Recents::StrWithdrawFromList, QStringLiteral("Remove from list"));
        QCOMPARE(Recents::StrEraseFileList, QStringLiteral("Erase the recent files list"));
        QCOMPARE(paths(), QStringList{p});
        QCOMPARE(Recents::NbrRecents, 1);
        // The open alone has already rewritten the preferences file with the new path.
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor({p})));
    }

    // Savings join the list too; the list is sorted on the keys.
    void theListIsSorted()
    {
        const QString b = writeFile(QStringLiteral("Work/b.txt"));
        const QString a = writeFile(QStringLiteral("Letters/a.txt"));
        // b is opened first, yet "Letters:a.txt" sorts before "Work:b.txt", so the order below
        // shows the sort and not the order of opening.
        open(b);
        open(a);
        checkSubmenu({QStringLiteral("Letters:a.txt"), QStringLiteral("Work:b.txt")});
        QCOMPARE(paths(), (QStringList{a, b}));

        // The folder must exist for the save to succeed; saveAnswer is the path the Save As dialog
        // returns.
        QDir().mkpath(dir.filePath(QStringLiteral("Archive")));
        saveAnswer = dir.filePath(QStringLiteral("Archive/c.txt"));
        QVERIFY(App()->_MenuSaveAs_Action());
        checkSubmenu({QStringLiteral("Archive:c.txt"), QStringLiteral("Letters:a.txt"), QStringLiteral("Work:b.txt")});
        QCOMPARE(Recents::NbrRecents, 3);
        // Compared with paths() so that the stored order is checked to match the list box's order.
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor(paths())));
        QCOMPARE(fileMenuNames(), fileMenuWithTheSubmenu());
    }

    // The key is the parent folder's name and the file's name: two folders called Notes
    // holding a.txt give one entry, the first one listed; the submenu is rebuilt anyway.
    void eachKeyOnce()
    {
        // Both files give the same key, and their different contents show which one was actually
        // read.
        const QString first = writeFile(QStringLiteral("one/Notes/a.txt"), "first");
        const QString second = writeFile(QStringLiteral("two/Notes/a.txt"), "second");
        open(first);
        // A QPointer becomes null if the old menu is deleted, so the comparison below stays
        // meaningful either way.
        QPointer<QMenu> before = root();
        open(second);
        // The second file is opened and shown even though its path is not listed.
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("second"));
        QCOMPARE(keys(), QStringList{QStringLiteral("Notes:a.txt")});
        QCOMPARE(paths(), QStringList{first});
        // The submenu object was replaced even though the list did not change.
        QVERIFY(root() != before.data());
        checkSubmenu({QStringLiteral("Notes:a.txt")});

        // Saving the same file again adds nothing either.
        MW()->TA()->insertPlainText(QStringLiteral("!"));
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(paths(), QStringList{first});
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor({first})));
    }

    // Qt reads an "&" in a caption as a shortcut mark: a file name holding one still shows
    // as it is, and its commands still act on it.
    void aNameWithAnAmpersandShowsAsItIs()
    {
        // The ampersand appears in both the folder name and the file name, so it appears twice in
        // the key.
        const QString p = writeFile(QStringLiteral("R&D/notes & plans.txt"), "the notes");
        open(p);
        QCOMPARE(keys(), QStringList{QStringLiteral("R&D:notes & plans.txt")});
        SubMenu *e = items().value(0);
        QVERIFY(e && e->menu());
        // The text as a menu shows it: shortcut marks taken out.
        QCOMPARE(e->iconText(), QStringLiteral("R&D:notes & plans.txt"));
        MW()->TA()->setPlainText(QStringLiteral("other"));
        // The text was changed, so the open stops at the save-changes dialog; Alternate lets it go
        // on without saving.
        boxes.setDialogAnswer(MessageBoxSeam::DialogAnswer::Alternate);
        qobject_cast<SubMenu *>(e->menu()->actions().at(0))->trigger();
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("the notes"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A path holding a line break is legal on Linux, but the preferences file keeps one path
    // a line: such a file is opened (or saved) and never listed, and every value of the
    // preferences file stays in its place.
    void aPathWithALineBreakIsNotListed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("line feed in the file name") << QStringLiteral("Docs/two\nlines.txt");
        QTest::newRow("carriage return in the folder name") << QStringLiteral("Do\rcs/plain.txt");
    }
    void aPathWithALineBreakIsNotListed()
    {
        QFETCH(QString, name);
        const QString listed = writeFile(QStringLiteral("Docs/listed.txt"));
        open(listed);
        // These two values are kept so that, after the read-back, any value shifted off its line
        // would show.
        const qint32 size = DivivMabo::TailleDuTexte;
        const qint32 voice = DivivMabo::LangageIndex;

        const QString p = writeFile(name, "broken path");
        open(p);
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("broken path"));
        // The current file follows the open even though its path is never listed.
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), p);
        MW()->TA()->insertPlainText(QStringLiteral("!"));
        // The Save As name ends in a line feed as well, so saving also has to leave such a path
        // out of the list.
        saveAnswer = p + QStringLiteral(".copy\n");
        QVERIFY(App()->_MenuSaveAs_Action());
        QVERIFY(QFileInfo::exists(*saveAnswer));
        QVERIFY(boxes.boxes.isEmpty());

        QCOMPARE(paths(), QStringList{listed});
        checkSubmenu({QStringLiteral("Docs:listed.txt")});
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor({listed})));
        // Read back, the file gives every value where it was.
        App()->ReadPreferences();
        // The list read from disk must still hold only the listed path.
        QCOMPARE(paths(), QStringList{listed});
        QCOMPARE(DivivMabo::TailleDuTexte, size);
        QCOMPARE(DivivMabo::LangageIndex, voice);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The open command reads the file, once the user chose not to save the changed text;
    // the list and the preferences file stay as they are.
    void reopeningFromTheSubmenu()
    {
        const QString x = writeFile(QStringLiteral("Docs/x.txt"), "the x text");
        const QString y = writeFile(QStringLiteral("Docs/y.txt"), "the y text");
        open(x);
        open(y);
        MW()->TA()->insertPlainText(QStringLiteral(" unsaved"));
        // With the preferences file gone, the check further down shows that reopening does not
        // rewrite it.
        QFile::remove(App()->PrefFile);
        boxes.setDialogAnswer(MessageBoxSeam::DialogAnswer::Alternate);

        // Command 0 of the entry is the open command.
        command(QStringLiteral("Docs:x.txt"), 0)->trigger();

        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("the x text"));
        // The changed flag is cleared once the chosen file has been loaded.
        QVERIFY(!App()->SomeThingHasChanged);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), x);
        QVERIFY(boxes.boxes.isEmpty());
        // The one dialog is the save-changes question, which was answered Alternate.
        QCOMPARE(boxes.dialogs.size(), 1);
        QCOMPARE(paths(), (QStringList{x, y}));
        QVERIFY(!QFileInfo::exists(App()->PrefFile));
        checkSubmenu({QStringLiteral("Docs:x.txt"), QStringLiteral("Docs:y.txt")});
    }

    // A listed file that is gone: its entry goes, the preferences file is rewritten
    // without it, and the user is told which file.
    void aMissingFileIsWithdrawn_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::newRow("the only entry") << true;
        QTest::newRow("one of two") << false;
    }
    void aMissingFileIsWithdrawn()
    {
        QFETCH(bool, alone);
        const QString gone = writeFile(QStringLiteral("Old/gone.txt"), "gone");
        const QString kept = writeFile(QStringLiteral("Old/kept.txt"), "kept");
        // In the "one of two" row kept is listed too, and it is the entry that must remain.
        if (!alone)
            open(kept);
        open(gone);
        // The text is replaced so the test can show that the failed open leaves it alone.
        MW()->TA()->selectAll();
        MW()->TA()->insertPlainText(QStringLiteral("current text"));
        QVERIFY(QFile::remove(gone));

        command(QStringLiteral("Old:gone.txt"), 0)->trigger();

        // The message is the localised not-found text followed by " (name)."; in English that is
        // "File not found. (gone.txt).".
        QCOMPARE(boxes.boxTexts(), QStringList{DivivBasic::StrFileNotFound + QStringLiteral(" (gone.txt).")});
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("File not found. (gone.txt)."));
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::StyleOk));
        QVERIFY(boxes.boxes.first().title.isEmpty());
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("current text"));
        // After the withdrawal the default-entry number is -1.
        QCOMPARE(Recents::IndexDefaultRecent, -1);
        const QStringList left = alone ? QStringList() : QStringList{kept};
        QCOMPARE(paths(), left);
        QCOMPARE(Recents::NbrRecents, left.size());
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor(left)));
        // Withdrawing the only entry takes the submenu out of the File menu as well.
        if (alone) {
            QVERIFY(!MenuRecent());
            QCOMPARE(fileMenuNames(), fileMenuOfAFirstStart());
        } else {
            checkSubmenu({QStringLiteral("Old:kept.txt")});
        }
    }

    // A listed file that is there but cannot be read: the file-error message Open shows
    // for it; the text, its file and its changed state stay, and so does the entry.
    void anUnreadableFileSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("folder.txt")
                                  << QStringLiteral("Invalid name or file already exist.");
        QTest::newRow("no read permission") << QStringLiteral("locked") << QStringLiteral("locked.txt")
                                            << QStringLiteral("Access denied.");
        // Refused at once, as a folder: the open never waits for a writer.
        QTest::newRow("a named pipe") << QStringLiteral("pipe") << QStringLiteral("pipe.txt")
                                      << QStringLiteral("Invalid name or file already exist.");
    }
    void anUnreadableFileSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // Written first as a plain file so that it can be opened and listed, and replaced with
        // something unreadable afterwards.
        const QString unreadable = writeFile(QStringLiteral("Shelf/") + name, "unreadable");
        const QString current = writeFile(QStringLiteral("Shelf/current.txt"), "current");
        open(unreadable);
        open(current);
        MW()->TA()->moveCursor(QTextCursor::End);
        MW()->TA()->insertPlainText(QStringLiteral(" edited"));
        // Emplaced only in the permissions row and reset once the open is done.
        std::optional<FilePermissionsApply> permissions;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QFile::remove(unreadable));
            QVERIFY(QDir().mkpath(unreadable));
        } else if (kind == QLatin1String("pipe")) {
            QVERIFY(QFile::remove(unreadable));
            QCOMPARE(::mkfifo(QFile::encodeName(unreadable).constData(), 0644), 0);
        } else {
            // The owner can write but not read.
            QVERIFY(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
            permissions.emplace();
            QFile probe(unreadable);
            // If this user can still read the file, the row cannot show anything and is skipped.
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("File permissions do not hold for this user: nothing refuses the read.");
        }
        boxes.setDialogAnswer(MessageBoxSeam::DialogAnswer::Alternate);

        // An open that waits for the pipe's writer gets one after 3 s, so that it fails the
        // test rather than hangs it.
        QSemaphore opened;
        // The thread waits up to 3000 ms and returns at once if the semaphore was released first.
        std::thread writer([&opened, fifo = QFile::encodeName(unreadable)] {
            if (opened.tryAcquire(1, 3000))
                return;
            // O_NONBLOCK keeps this open from waiting for a reader. It succeeds only if a reader,
            // such as an open blocked on the pipe, is there, and that wakes the reader; the
            // descriptor is closed right away.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        QElapsedTimer took;
        took.start();
        command(QStringLiteral("Shelf:") + name, 0)->trigger();
        const qint64 ms = took.elapsed();
        // Released before join(), or join() would wait out the full 3 s.
        opened.release();
        writer.join();
        permissions.reset();
        // 1000 ms is well under the writer's 3000 ms, so an open that was woken only by the writer
        // still fails here.
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("the open took %1 ms").arg(ms)));

        // The box text is the file name, a line break, then the reason.
        QCOMPARE(boxes.boxTexts(), QStringList{name + u'\n' + reason});
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconCaution));
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Warning !"));
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("current edited"));
        QVERIFY(App()->SomeThingHasChanged);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), current);
        // Sorted by key, "Shelf:current.txt" comes before "Shelf:folder.txt", "Shelf:locked.txt"
        // and "Shelf:pipe.txt", which is why current is first.
        QCOMPARE(paths(), (QStringList{current, unreadable}));
    }

    void withdrawingFromTheList_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("withdrawn");
        // Files are given as paths under dir, and the withdrawn entry is given by its key.
        QTest::newRow("the only entry") << QStringList{"Box/a.txt"} << "Box:a.txt";
        QTest::newRow("the first of three") << QStringList{"Box/a.txt", "Box/b.txt", "Box/c.txt"} << "Box:a.txt";
        QTest::newRow("the middle of three") << QStringList{"Box/a.txt", "Box/b.txt", "Box/c.txt"} << "Box:b.txt";
        QTest::newRow("the last of three") << QStringList{"Box/a.txt", "Box/b.txt", "Box/c.txt"} << "Box:c.txt";
    }
    void withdrawingFromTheList()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, withdrawn);
        QStringList expectedPaths;
        QStringList expectedKeys;
        for (const QString &f : files) {
            const QString p = writeFile(f);
            open(p);
            // The key is the relative path with '/' made ':', so "Box/b.txt" gives "Box:b.txt";
            // this holds because each file sits one folder deep.
            const QString key = QString(f).replace(QLatin1Char('/'), QLatin1Char(':'));
            if (key != withdrawn) {
                expectedPaths << p;
                expectedKeys << key;
            }
        }
        const QString text = MW()->TA()->toPlainText();

        SubMenu *withdraw = command(withdrawn, 1);
        QVERIFY(withdraw);
        // Event_Action() is called directly so its result shows that the command was handled.
        QVERIFY(withdraw->Event_Action());

        QCOMPARE(paths(), expectedPaths);
        QCOMPARE(Recents::NbrRecents, expectedPaths.size());
        QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor(expectedPaths)));
        // Withdrawing leaves the file itself on disk; the key is turned back into its path under
        // dir.
        QVERIFY(QFileInfo::exists(dir.filePath(QString(withdrawn).replace(QLatin1Char(':'), QLatin1Char('/')))));
        QCOMPARE(MW()->TA()->toPlainText(), text);
        QVERIFY(boxes.boxes.isEmpty());
        if (expectedKeys.isEmpty()) {
            QVERIFY(!MenuRecent());
            QCOMPARE(fileMenuNames(), fileMenuOfAFirstStart());
            // The block is still written, starting with the count "0".
            QCOMPARE(storedRecentLines()->first(), QStringLiteral("0"));
        } else {
            checkSubmenu(expectedKeys);
        }
    }

    void erasingTheList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(MessageBoxSeam::No);
        QTest::newRow("Yes") << int(MessageBoxSeam::Yes);
    }
    void erasingTheList()
    {
        QFETCH(int, answer);
        const QString a = writeFile(QStringLiteral("Shelf/a.txt"));
        const QString b = writeFile(QStringLiteral("Shelf/b.txt"));
        open(a);
        open(b);
        // With the preferences file removed, the No branch can show that nothing is written.
        QFile::remove(App()->PrefFile);
        boxes.setBoxAnswer(answer);

        SubMenu *erase = items().last();
        QVERIFY(erase);
        QVERIFY(erase->Event_Action());

        QCOMPARE(boxes.boxes.size(), 1);
        const MessageBoxSeam::BoxRequest q = boxes.boxes.first();
        QCOMPARE(q.text, Recents::StrRecentFilesLost);
        QCOMPARE(q.text, QStringLiteral("You really want to delete the list of recent files ?"));
        QCOMPARE(q.title, Recents::StrEraseFileList);
        QCOMPARE(q.style, int(MessageBoxSeam::StyleYesNo) | int(MessageBoxSeam::IconCaution));
        // The numeric value is checked as well as the flags it is made of.
        QCOMPARE(q.style, 52);
        if (answer == MessageBoxSeam::No) {
            QCOMPARE(paths(), (QStringList{a, b}));
            checkSubmenu({QStringLiteral("Shelf:a.txt"), QStringLiteral("Shelf:b.txt")});
            // Answering No leaves the list and the submenu as they were and writes no file.
            QVERIFY(!QFileInfo::exists(App()->PrefFile));
        } else {
            QVERIFY(paths().isEmpty());
            QCOMPARE(Recents::NbrRecents, 0);
            QVERIFY(!MenuRecent());
            QCOMPARE(fileMenuNames(), fileMenuOfAFirstStart());
            QCOMPARE(storedRecentLines(), std::optional<QStringList>(storedLinesFor({})));
        }
    }

    // An emptied list leaves no trace in the File menu, and the next file brings the
    // submenu back at its place.
    void theSubmenuComesBackAfterTheListWasEmptied()
    {
        open(writeFile(QStringLiteral("Again/first.txt")));
        boxes.setBoxAnswer(MessageBoxSeam::Yes);
        // The erase command is triggered through its action like a user's click, and the deferred
        // deletions are run before the menu is inspected.
        items().last()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(fileMenuNames(), fileMenuOfAFirstStart());

        open(writeFile(QStringLiteral("Again/second.txt")));
        QCOMPARE(fileMenuNames(), fileMenuWithTheSubmenu());
        QCOMPARE(fileMenu()->actions().at(1), MenuRecent());
        checkSubmenu({QStringLiteral("Again:second.txt")});
        // Eight actions: the seven of a first start plus the submenu item.
        QCOMPARE(fileMenu()->actions().size(), 8);
    }

    // Only the three commands are handled; an entry and the separator are not.
    void onlyTheCommandsAreHandled()
    {
        open(writeFile(QStringLiteral("Plain/p.txt")));
        // Neither an entry itself nor, with a single key, the separator at index 1 is handled; the
        // open command is, and reopening the listed file adds no row.
        QVERIFY(!entry(QStringLiteral("Plain:p.txt"))->Event_Action());
        QVERIFY(!items().at(1)->Event_Action());
        QVERIFY(command(QStringLiteral("Plain:p.txt"), 0)->Event_Action());
        QCOMPARE(paths().size(), 1);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // After a change of language the root shows the language's list title and the commands
    // carry its captions, and they still work.
    void theSubmenuFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("langage");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("openCaption");
        QTest::addColumn<QString>("withdrawCaption");
        QTest::addColumn<QString>("eraseCaption");
        QTest::addColumn<QString>("question");
        QTest::newRow("English") << 0 << "Recent files list" << "Open" << "Remove from list"
                                 << "Erase the recent files list"
                                 << "You really want to delete the list of recent files ?";
        QTest::newRow("French") << 1 << "Liste des fichiers récents" << "Ouvrir" << "Retirer de la liste"
                                << "Efface la liste des fichiers récents"
                                << "Vous voulez vraiment effacer la liste des fichiers récents ?";
        QTest::newRow("German") << 2 << "Neueste Dateien Liste" << "Öffnen" << "Aus Liste entfernen"
                                << "Erase den letzten Dateilisten"
                                << "Sie wollen wirklich die Liste der zuletzt geöffneten Dateien löschen?";
    }
    void theSubmenuFollowsTheLanguage()
    {
        QFETCH(int, langage);
        QFETCH(QString, title);
        QFETCH(QString, openCaption);
        QFETCH(QString, withdrawCaption);
        QFETCH(QString, eraseCaption);
        QFETCH(QString, question);
        // Built in another language first.
        setLanguage((langage + 1) % 3);
        const QString a = writeFile(QStringLiteral("Lang/a.txt"), "the a text");
        const QString b = writeFile(QStringLiteral("Lang/b.txt"), "the b text");
        open(a);
        open(b);

        // Switching now must re-caption the submenu that already exists.
        setLanguage(langage);

        QCOMPARE(MenuRecent()->text(), title);
        QCOMPARE(Recents::StrLoadFile, openCaption);
        QCOMPARE(Recents::StrWithdrawFromList, withdrawCaption);
        QCOMPARE(Recents::StrEraseFileList, eraseCaption);
        checkSubmenu({QStringLiteral("Lang:a.txt"), QStringLiteral("Lang:b.txt")});
        QCOMPARE(fileMenuNames(), fileMenuWithTheSubmenu());

        command(QStringLiteral("Lang:a.txt"), 0)->trigger();
        QCOMPARE(MW()->TA()->toPlainText(), QStringLiteral("the a text"));

        // Answering No keeps the list, so the withdraw command below still has an entry to act on.
        boxes.setBoxAnswer(MessageBoxSeam::No);
        items().last()->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, question);
        QCOMPARE(boxes.boxes.first().title, eraseCaption);

        // Command 1 is withdraw; it removes a only, and the submenu is rebuilt with b alone.
        command(QStringLiteral("Lang:a.txt"), 1)->trigger();
        QCOMPARE(paths(), QStringList{b});
        checkSubmenu({QStringLiteral("Lang:b.txt")});
    }

    // A language number outside the three changes neither the texts nor the submenu.
    void anUnknownLanguageChangesNothing()
    {
        setLanguage(1);
        open(writeFile(QStringLiteral("Lang/c.txt")));
        setLanguage(1);
        const QPointer<QMenu> before = root();
        const QString caption = MenuRecent()->text();
        const QStringList texts{Recents::MenuOpenRecentText, Recents::StrLoadFile, Recents::StrWithdrawFromList,
                                Recents::StrEraseFileList, Recents::StrRecentFilesLost, Recents::StrFileList,
                                Recents::StrDeleteItem};

        // 3 is outside the three known languages; both the module's setter and the general one are
        // called with it.
        DivivBasic::Langage = 3;
        Recents::SetLangageRecent();
        DivivBasic::SetLangage();

        QCOMPARE(root(), before.data());
        QCOMPARE(MenuRecent()->text(), caption);
        QCOMPARE((QStringList{Recents::MenuOpenRecentText, Recents::StrLoadFile, Recents::StrWithdrawFromList,
                              Recents::StrEraseFileList, Recents::StrRecentFilesLost, Recents::StrFileList,
                              Recents::StrDeleteItem}),
                 texts);
        checkSubmenu({QStringLiteral("Lang:c.txt")});
        // The commands keep the French caption that was set before the unknown number.
        QCOMPARE(command(QStringLiteral("Lang:c.txt"), 0)->text(), QStringLiteral("Ouvrir"));
    }
};

VELANTORIS_APP_TEST_MAIN(RecentFilesTest)
#include "RecentFilesTest.moc"
