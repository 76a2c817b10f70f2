// The document as the user handles it: Open, editing, Save, Save As, the question on closing
// or quitting with unsaved changes, and files that are not plain UTF-8 text. The line breaks
// kept through edits and Undo, and the saves that fail, have tests of their own.
#include "app/App.h"
#include "app/DivivMabo.h"
#include "app/FileTypes.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/seams/FileDialogSeam.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"
#include "support/FilePermissions.h"
#include "support/PreferencesFileLines.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QSemaphore>
#include <QTextBlock>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using DialogAnswer = MessageBoxSeam::DialogAnswer;
// Registers DialogAnswer with the meta-type system, which QTest needs before theSaveQuestion_data
// and the other data functions can use it as a column type with QFETCH.
Q_DECLARE_METATYPE(MessageBoxSeam::DialogAnswer)

class DocumentsTest : public QObject, private DocumentFixture {
    Q_OBJECT

private:
    // The path is cleaned so that it compares equal to the dialog's start folder and to
    // InitialDirectory even if one of them carries a trailing slash or a doubled separator.
    static QString desktop()
    {
        return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    }
    // Reads the file through the device into a SHA-256 digest, so the hundred-megabyte copy is
    // compared without loading both files as byte arrays. It gives an empty array when the file
    // cannot be opened or read.
    static QByteArray hashOf(const QString &p)
    {
        QFile f(p);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
            return {};
        return hash.result();
    }

    // The recent files the preferences file stores: the paths after the label "NbrRecents";
    // nothing when the file is missing.
    static std::optional<QStringList> storedRecents()
    {
        // preferencesFileLines gives nullopt when the preferences file is absent. That is how
        // storedRecents tells "no file" apart from "a file with no recent paths".
        const std::optional<QStringList> file = preferencesFileLines();
        if (!file)
            return std::nullopt;
        const QStringList &lines = *file;
        // The layout is the label line, then a count, then that many paths. For example,
        // "NbrRecents", "2", "/a/x.txt", "/b/y.txt" gives {"/a/x.txt", "/b/y.txt"}. A missing
        // count line reads as 0 through value() and toInt(), which gives an empty list.
        const qsizetype label = lines.indexOf(QStringLiteral("NbrRecents"));
        if (label < 0)
            return std::nullopt;
        const int n = lines.value(label + 1).toInt();
        return lines.mid(label + 2, n);
    }
    // Opens a file as the user can: through Open, or through its entry in the recent-files
    // submenu (where it is listed already).
    void openBy(const QString &entry, const QString &p)
    {
        // "Open" goes through the fixture's open, which answers the file dialog. Any other entry
        // name means the recent-files submenu.
        if (entry == QLatin1String("Open")) {
            open(p);
            return;
        }
        // Entries are matched by their text: the parent folder's name, a colon, then the file
        // name. For example, .../reports/report.txt is looked up as "reports:report.txt". Only
        // entries that carry a submenu count.
        const QString key = QFileInfo(p).dir().dirName() + u':' + QFileInfo(p).fileName();
        // A missing recent item, or one without a submenu, fails the QVERIFY, and QVERIFY returns
        // from openBy at once.
        QMenu *recents = MenuRecent() ? MenuRecent()->menu() : nullptr;
        QVERIFY(recents);
        for (QAction *e : recents->actions()) {
            if (e->text() == key && e->menu()) {
                // Triggers the first item of the matching entry's submenu. That is the click the
                // user makes to open the listed file.
                e->menu()->actions().first()->trigger();
                return;
            }
        }
        // Reached only when no entry's text matches the key, so a file that is missing from the
        // list fails the test instead of passing silently.
        QFAIL(qPrintable(QStringLiteral("no recent entry ") + key));
    }

    // Every caption of the close question is compared with its DivivBasic string, and the question
    // must be marked as a caution dialog. Each way of closing is held to the same wording.
    static void checkSaveQuestion(const MessageBoxSeam::DialogRequest &q)
    {
        QCOMPARE(q.message, DivivBasic::LastWarningBeforeLiving);
        QCOMPARE(q.explanation, DivivBasic::StrNoSaveWarning);
        QCOMPARE(q.actionCaption, DivivBasic::StrSave);
        QCOMPARE(q.alternateCaption, DivivBasic::StrNoSave);
        QCOMPARE(q.cancelCaption, DivivBasic::StrCancel);
        QVERIFY(q.caution);
    }

    // Closes in one of the ways the user can: the window's close box, the application's
    // close handling, its cancel-close event, or the Quit item. The result is DoClose's,
    // or for the window and the Quit item whether the close was refused.
    static bool closeBy(const QString &entry)
    {
        // DoClose and Event_CancelClose are returned unchanged. Elsewhere these tests treat true
        // as "the close was cancelled".
        if (entry == "DoClose")
            return App()->DoClose();
        if (entry == "Event_CancelClose")
            return App()->Event_CancelClose();
        if (entry == "quit item") {
            // The Quit item is looked up by its name in the menu bar. QuitDone is inverted so that
            // true means refused, the same meaning as the window branch.
            MainMenuBar()->findItem(QStringLiteral("FileQuit"))->trigger();
            return !App()->QuitDone;
        }
        // The window is shown before close() so there is a visible window to close. It is shown
        // again afterwards so that later checks and the next test find it on screen whether or not
        // the close went through.
        MW()->show();
        const bool closed = MW()->close();
        MW()->show();
        return !closed;
    }

private Q_SLOTS:
    // Qt Test calls initTestCase once before all tests and init before each test function. So
    // every test starts from documents reset by the fixture.
    void initTestCase() { startDocuments(); }
    void init() { resetDocuments(); }

    // A new document has no file: Save asks where, starting on the Desktop with the first
    // document name; a cancelled dialog changes nothing.
    void newDocumentSavedThroughTheDialog()
    {
        // A fresh document has no file behind it, which is why the first Save below has to ask
        // where.
        QVERIFY(!DivivMabo::CurrentFolderItem);
        type(QStringLiteral("Bonjour"));
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(MenuSave()->isVisible());

        // No save answer is set yet, so the dialog is cancelled. The call still returns true, and
        // the checks that follow show that nothing was written or changed.
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(saveRequests.size(), 1);
        const FileDialogSeam::SaveRequest r = saveRequests.first();
        QCOMPARE(r.title, DivivMabo::StrSaveText);
        QCOMPARE(r.title, QStringLiteral("Saving text"));
        QCOMPARE(r.prompt, DivivMabo::StrGiveSaveName);
        QCOMPARE(r.prompt, QStringLiteral("Name the backup file"));
        // Both sides are cleaned before comparing, for the same reason as desktop().
        QCOMPARE(QDir::cleanPath(r.startFolder), desktop());
        QCOMPARE(r.suggestedName, QStringLiteral("Sans_Titre.txt"));
        QCOMPARE(r.filter, MyTextFiles::Text().filter());
        QVERIFY(r.filter.contains(QStringLiteral("*.txt")));
        // Cancelled: nothing written, nothing changed.
        QVERIFY(QDir(desktop()).isEmpty());
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(!DivivMabo::CurrentFolderItem);
        QVERIFY(MenuSave()->isVisible());
        QVERIFY(boxes.boxes.isEmpty());

        // The second Save, now with a target, writes the text. It clears the changed flag, hides
        // the Save item, and makes the new file the document, its folder the initial directory,
        // and its path a recent file.
        const QString target = QDir(desktop()).filePath(QStringLiteral("Sans_Titre.txt"));
        saveAnswer = target;
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(target), QByteArray("Bonjour"));
        QVERIFY(!App()->SomeThingHasChanged);
        QVERIFY(!MenuSave()->isVisible());
        QVERIFY(DivivMabo::CurrentFolderItem);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), target);
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("Sans_Titre.txt"));
        QCOMPARE(DivivMabo::InitialDirectory->path(), desktop());
        QVERIFY(listedPaths().contains(target));
        // The save also rewrote the preferences file, so the recent paths it stores equal the list
        // in memory.
        QCOMPARE(storedRecents(), std::optional<QStringList>(listedPaths()));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // After a read or a write, Save As starts in that file's folder with its name.
    void saveAsStartsWhereTheFileIs()
    {
        const QString read = writeFile(QStringLiteral("letters/lettre.txt"), "Chère amie");
        open(read);
        // With the answer reset, the dialog is cancelled. Only the request is recorded, and its
        // start folder and suggested name are checked.
        saveAnswer.reset();
        QVERIFY(App()->_MenuSaveAs_Action());
        QCOMPARE(saveRequests.size(), 1);
        QCOMPARE(saveRequests.last().startFolder, path(QStringLiteral("letters")));
        QCOMPARE(saveRequests.last().suggestedName, QStringLiteral("lettre.txt"));

        const QString written = path(QStringLiteral("copies/copie.txt"));
        // The target folder must exist beforehand, because Save As writes into a folder and does
        // not create one.
        QDir().mkpath(path(QStringLiteral("copies")));
        saveAnswer = written;
        QVERIFY(App()->_MenuSaveAs_Action());
        QCOMPARE(contents(written), contents(read));
        saveAnswer.reset();
        QVERIFY(App()->_MenuSaveAs_Action());
        // There is one recorded request per Save As call: the cancelled one, the written one, and
        // this last one, which must now start in the copy's folder.
        QCOMPARE(saveRequests.size(), 3);
        QCOMPARE(saveRequests.last().startFolder, path(QStringLiteral("copies")));
        QCOMPARE(saveRequests.last().suggestedName, QStringLiteral("copie.txt"));
    }

    // Without a responder the user meets the real dialogs, set up from the same requests.
    void theRealDialogs()
    {
        // Empty responders make the seam show a real QFileDialog. The timer below then answers it
        // as a user would.
        FileDialogSeam::setOpenResponder({});
        FileDialogSeam::setSaveResponder({});
        const QString p = writeFile(QStringLiteral("real/real.txt"), "real text");
        const QString target = path(QStringLiteral("real/real-copy.txt"));
        QString title, prompt, folder, name, chosenByOpen;
        QStringList filters, openFilters;
        // Answers the dialog once it runs: notes what it shows, then picks the file.
        const auto answer = [&](auto inspect, const QString &pick) {
            // A zero-delay timer fires inside the dialog's own modal loop, while the action call
            // is still on the stack. That is why capturing the locals by reference is fine here,
            // and why activeModalWidget is the dialog.
            QTimer::singleShot(0, this, [&, inspect, pick] {
                auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                // If no file dialog is the active modal widget, the callback does nothing.
                if (!d)
                    return;
                inspect(d);
                d->selectFile(pick);
                // Selecting the file and then accepting through the QDialog base gives the same
                // result as the user pressing the dialog's accept button.
                static_cast<QDialog *>(d)->accept();
            });
        };

        // The Open dialog only has its filters noted before it picks the written file. The check
        // afterwards shows the text was read from that file.
        answer([&](QFileDialog *d) { openFilters = d->nameFilters(); }, p);
        QVERIFY(App()->_MenuOpen_Action());
        QCOMPARE(openFilters, QStringList{MyTextFiles::Text().filter()});
        QCOMPARE(ta()->toPlainText(), QStringLiteral("real text"));

        answer([&](QFileDialog *d) {
            title = d->windowTitle();
            prompt = d->labelText(QFileDialog::FileName);
            folder = d->directory().absolutePath();
            filters = d->nameFilters();
            // The name field is found by its object name. If it is not found, name stays empty and
            // the compare below fails.
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name = edit->text();
        }, target);
        // Save As through the real dialog must show the title, the prompt, the source folder, the
        // file's name and the filter, exactly as with the fake responder.
        QVERIFY(App()->_MenuSaveAs_Action());
        QCOMPARE(title, DivivMabo::StrSaveText);
        QCOMPARE(prompt, DivivMabo::StrGiveSaveName);
        QCOMPARE(folder, path(QStringLiteral("real")));
        QCOMPARE(name, QStringLiteral("real.txt"));
        QCOMPARE(filters, QStringList{MyTextFiles::Text().filter()});
        QCOMPARE(contents(target), QByteArray("real text"));

        // Puts the fake dialogs back for the tests that follow, because the responders were
        // replaced for this one.
        installResponders();
    }

    void saveAgainWritesTheSameFileWithoutADialog()
    {
        // Once a file is the document, each Save writes to it directly. No save request is ever
        // recorded, and the Save item hides after each write.
        const QString p = writeFile(QStringLiteral("again.txt"), "one");
        open(p);
        type(QStringLiteral(" two"));
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), QByteArray("one two"));
        type(QStringLiteral(" three"));
        QVERIFY(MenuSave()->isVisible());
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), QByteArray("one two three"));
        QVERIFY(saveRequests.isEmpty());
        QVERIFY(!MenuSave()->isVisible());
        QVERIFY(!App()->SomeThingHasChanged);
    }

    void saveWithAnEmptyTextDoesNothing()
    {
        const QString p = writeFile(QStringLiteral("kept.txt"), "kept");
        open(p);
        // With an empty text, Save writes nothing and keeps the file's old bytes. It also leaves
        // the changed flag set and asks nothing. Compare Save As below, which does write an empty
        // file.
        replaceText(QString());
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), QByteArray("kept"));
        QVERIFY(saveRequests.isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(App()->SomeThingHasChanged);
    }

    void saveAsWithAnEmptyTextWritesAnEmptyFile()
    {
        // Save As does write the empty text, creating a zero-byte file, and takes that file as the
        // document with nothing left unsaved.
        open(writeFile(QStringLiteral("full.txt"), "full"));
        replaceText(QString());
        const QString target = path(QStringLiteral("empty.txt"));
        saveAnswer = target;
        QVERIFY(App()->_MenuSaveAs_Action());
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(contents(target), QByteArray());
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), target);
        QVERIFY(!App()->SomeThingHasChanged);
    }

    void theFileHoldsExactlyTheText_data()
    {
        // The rows cover text without a final line break, text with one, blank lines at both ends,
        // tabs and no-break spaces, characters beyond ASCII, and spaces only.
        QTest::addColumn<QString>("text");
        QTest::newRow("no final line break") << QStringLiteral("first\nsecond");
        QTest::newRow("its own final line break") << QStringLiteral("first\nsecond\n");
        QTest::newRow("blank lines around") << QStringLiteral("\n\nmiddle\n\n");
        QTest::newRow("tabs and no-break spaces") << QStringLiteral("a\tb\u00a0c  d");
        QTest::newRow("accents and symbols") << QStringLiteral("Noël à 5 € — ça va ? 日本語 🙂");
        QTest::newRow("spaces only") << QStringLiteral("   ");
    }
    void theFileHoldsExactlyTheText()
    {
        QFETCH(QString, text);
        // The document starts from a file, so the new text replaces an existing one. The written
        // bytes must then be exactly the text's UTF-8.
        open(writeFile(QStringLiteral("exact-start.txt"), "start"));
        replaceText(text);
        const QString target = path(QStringLiteral("exact.txt"));
        saveAnswer = target;
        QVERIFY(App()->_MenuSaveAs_Action());
        QCOMPARE(contents(target), text.toUtf8());
    }

    // Open replaces unsaved text the user chose not to save, and makes the file the document.
    void openingAFile()
    {
        // The typed words make the document changed. So the Open below first asks the close
        // question, which is answered Don't Save.
        type(QStringLiteral(" unsaved words"));
        QVERIFY(App()->SomeThingHasChanged);
        const QString p = writeFile(QStringLiteral("reports/report.txt"), "Line one\nLine two");
        // Removing the preferences file shows that the checks on storedRecents below come from a
        // file that Open wrote again.
        QFile::remove(App()->PrefFile);
        boxes.setDialogAnswer(DialogAnswer::Alternate);
        open(p);
        QCOMPARE(openRequests.size(), 1);
        QCOMPARE(openRequests.first().filter, MyTextFiles::Text().filter());
        // Exactly one question is asked, and no message box is shown.
        QCOMPARE(boxes.dialogs.size(), 1);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(ta()->toPlainText(), QStringLiteral("Line one\nLine two"));
        QVERIFY(!App()->SomeThingHasChanged);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), p);
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("report.txt"));
        QCOMPARE(DivivMabo::InitialDirectory->path(), path(QStringLiteral("reports")));
        QVERIFY(listedPaths().contains(p));
        QCOMPARE(storedRecents(), std::optional<QStringList>(listedPaths()));
        // The Save item keeps what the replacement of the text showed; Save writes the file.
        QVERIFY(MenuSave()->isVisible());
        // This Save writes to the opened file without a dialog. Its content is unchanged, because
        // nothing was edited after the open.
        QVERIFY(App()->_MenuSave_Action());
        QVERIFY(saveRequests.isEmpty());
        QCOMPARE(contents(p), QByteArray("Line one\nLine two"));
    }

    void openCancelledChangesNothing()
    {
        open(writeFile(QStringLiteral("stay.txt"), "stay"));
        type(QStringLiteral("!"));
        const QStringList listed = listedPaths();
        // The preferences file is removed so the last check can show that a cancelled Open does
        // not write it again.
        QFile::remove(App()->PrefFile);
        openRequests.clear();
        // With no open answer, the Open dialog is cancelled. The text, its changed state, its file
        // and the recent list must all stay as they were.
        openAnswer.reset();
        QVERIFY(App()->_MenuOpen_Action());
        QCOMPARE(openRequests.size(), 1);
        QCOMPARE(ta()->toPlainText(), QStringLiteral("stay!"));
        QVERIFY(App()->SomeThingHasChanged);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), path(QStringLiteral("stay.txt")));
        QCOMPARE(listedPaths(), listed);
        QVERIFY(!QFileInfo::exists(App()->PrefFile));
    }

    // A chosen item that cannot be read as a file leaves the text alone, changes and all,
    // and says why with the file-error message of its code; Open still lists it and
    // rewrites the preferences file, and quitting still asks about the changes.
    void openingSomethingUnreadable_data()
    {
        // Each row pairs a kind of unreadable item with the reason expected in the warning box.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Invalid name or file already exist.");
        QTest::newRow("a vanished file") << QStringLiteral("vanished") << QStringLiteral("File not found.");
        QTest::newRow("no read permission") << QStringLiteral("unreadable") << QStringLiteral("Access denied.");
        // Not regular files: refused as a folder is, at once, without waiting for a writer or
        // reading a device that may never end.
        QTest::newRow("a named pipe") << QStringLiteral("pipe") << QStringLiteral("Invalid name or file already exist.");
        QTest::newRow("a socket") << QStringLiteral("socket") << QStringLiteral("Invalid name or file already exist.");
        QTest::newRow("a link to a device")
            << QStringLiteral("device") << QStringLiteral("Invalid name or file already exist.");
    }
    void openingSomethingUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        open(writeFile(QStringLiteral("before.txt"), "before"));
        type(QStringLiteral(" edited"));
        QVERIFY(App()->SomeThingHasChanged);
        const QString chosen = path(QStringLiteral("chosen-%1.txt").arg(kind));
        std::optional<FilePermissionsApply> permissions;
        int listener = -1;
        // A folder is created under a name that looks like a text file, so only its kind can
        // refuse it.
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(chosen));
        } else if (kind == QLatin1String("unreadable")) {
            // The file is made write-only for its owner. The FilePermissionsApply object is
            // emplaced after the change and reset after the open.
            writeFile(QFileInfo(chosen).fileName(), "secret");
            QVERIFY(QFile::setPermissions(chosen, QFileDevice::WriteOwner));
            permissions.emplace();
            // If this process can still read the file despite the permissions, the row cannot show
            // a refused read and is skipped.
            QFile probe(chosen);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("File permissions do not hold for this user: nothing refuses the read.");
        } else if (kind == QLatin1String("pipe")) {
            // mkfifo returns 0 on success. Opening a named pipe for reading normally blocks until
            // a writer opens it.
            QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0644), 0);
        } else if (kind == QLatin1String("socket")) {
            // A Unix socket bound to the path leaves a socket file there. The listener is closed
            // after the open.
            listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(chosen);
            // The name must be strictly shorter than sun_path so that the zero-initialised address
            // keeps a terminating NUL after the copied bytes.
            QVERIFY(listener >= 0 && size_t(name.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        } else if (kind == QLatin1String("device")) {
            // A symbolic link to /dev/null is one of the cases that must be refused instead of
            // read, as the data function says.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), chosen));
        }
        // An open that waits for the pipe's writer gets one after 3 s, so that it fails the
        // test rather than hangs it.
        QSemaphore opened;
        // The writer waits up to 3000 ms for the semaphore. If the open already returned,
        // release() comes first and the thread exits without writing. Otherwise it opens the write
        // end without blocking and writes five bytes, so that a reader stuck on the pipe is let
        // go.
        std::thread writer;
        if (kind == QLatin1String("pipe"))
            writer = std::thread([&opened, fifo = QFile::encodeName(chosen)] {
                if (opened.tryAcquire(1, 3000))
                    return;
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                // A non-blocking write-only open of a FIFO fails when no reader has it open, so
                // the write is only tried when a descriptor came back.
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t n = ::write(fd, "piped", 5);
                    ::close(fd);
                }
            });
        QFile::remove(App()->PrefFile);
        // Don't Save is set as the answer in case a question is asked before the open goes ahead.
        boxes.setDialogAnswer(DialogAnswer::Alternate);
        QElapsedTimer took;
        took.start();
        open(chosen);
        // The elapsed time is taken before any cleanup. release() comes before join(), so the
        // writer does not sit out its 3 s wait.
        const qint64 ms = took.elapsed();
        opened.release();
        if (writer.joinable())
            writer.join();
        if (listener >= 0)
            ::close(listener);
        permissions.reset();
        qInfo("the open took %lld ms", qlonglong(ms));
        // The limit of 1000 ms is well under the writer's 3 s. So an open that waited for the
        // pipe's writer fails here instead of passing late.
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("the open took %1 ms").arg(ms)));

        QCOMPARE(ta()->toPlainText(), QStringLiteral("before edited"));
        QVERIFY(App()->SomeThingHasChanged);
        QCOMPARE(boxes.boxes.size(), 1);
        // The box text is the chosen item's file name, a line break, then the reason of its row.
        // For example: "chosen-folder.txt\nInvalid name or file already exist."
        QCOMPARE(boxes.boxes.first().text, QFileInfo(chosen).fileName() + u'\n' + reason);
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconCaution));
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Warning !"));
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), path(QStringLiteral("before.txt")));
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("before.txt"));
        QVERIFY(storedRecents().has_value());

        // Quitting asks before the typed text is lost; Cancel keeps it.
        boxes.clear();
        boxes.setDialogAnswer(DialogAnswer::Cancel);
        // With Cancel as the answer, DoClose returns true. runUntilQuit then gives -7, the value
        // these tests expect whenever the quit did not go through.
        QVERIFY(App()->DoClose());
        QCOMPARE(boxes.dialogs.size(), 1);
        QCOMPARE(runUntilQuit(), -7);
        QCOMPARE(ta()->toPlainText(), QStringLiteral("before edited"));
        // Still the edited text that Save writes, to the same file.
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(path(QStringLiteral("before.txt"))), QByteArray("before edited"));
    }

    void openingResetsTheWholeTextToThePreferredSize()
    {
        // The preferred size is set to 31 while the widget font is 11 before the open. Opening
        // must bring the widget font, the document's default font and every block's character size
        // to 31.
        const qint32 preferred = DivivMabo::TailleDuTexte;
        DivivMabo::TailleDuTexte = 31;
        QFont small = ta()->font();
        small.setPointSize(11);
        ta()->setFont(small);
        open(writeFile(QStringLiteral("sized.txt"), "one\ntwo\nthree"));
        QCOMPARE(ta()->font().pointSize(), 31);
        QCOMPARE(ta()->document()->defaultFont().pointSize(), 31);
        for (QTextBlock b = ta()->document()->begin(); b.isValid(); b = b.next()) {
            const QTextCharFormat f = QTextCursor(b).charFormat();
            // A block whose format has no point size of its own takes the document's default. So
            // only a size that is set must equal 31.
            QVERIFY(!f.hasProperty(QTextFormat::FontPointSize) || f.fontPointSize() == 31);
        }
        // The preferred size is restored so that later tests start from their usual size.
        DivivMabo::TailleDuTexte = preferred;
    }

    // The question on closing or quitting with unsaved changes, by every way of closing.
    void theSaveQuestion_data()
    {
        // There are four ways of closing and three answers, which makes twelve rows.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<DialogAnswer>("answer");
        for (const char *entry : {"window", "DoClose", "Event_CancelClose", "quit item"}) {
            QTest::addRow("%s, Save", entry) << QString::fromLatin1(entry) << DialogAnswer::Action;
            QTest::addRow("%s, Don't Save", entry) << QString::fromLatin1(entry) << DialogAnswer::Alternate;
            QTest::addRow("%s, Cancel", entry) << QString::fromLatin1(entry) << DialogAnswer::Cancel;
        }
    }
    void theSaveQuestion()
    {
        QFETCH(QString, entry);
        QFETCH(DialogAnswer, answer);
        const QString p = writeFile(QStringLiteral("question.txt"), "original");
        open(p);
        type(QStringLiteral(" changed"));
        boxes.setDialogAnswer(answer);

        // After typing, the document is changed and already has a file. So every way of closing
        // must ask the one question, and Save needs no dialog.
        const bool cancelled = closeBy(entry);

        QCOMPARE(boxes.dialogs.size(), 1);
        checkSaveQuestion(boxes.dialogs.first());
        QVERIFY(saveRequests.isEmpty());
        QVERIFY(boxes.boxes.isEmpty());

        const bool cancel = answer == DialogAnswer::Cancel;
        // The close is refused exactly when the answer is Cancel. Otherwise both quit flags are
        // set and runUntilQuit gives 0; a cancelled close gives -7.
        QCOMPARE(cancelled, cancel);
        QCOMPARE(App()->Quitter, !cancel);
        QCOMPARE(App()->QuitDone, !cancel);
        QCOMPARE(runUntilQuit(), cancel ? -7 : 0);
        // Only Save writes the typed words. Don't Save and Cancel both leave the file as it was
        // read.
        QCOMPARE(contents(p), answer == DialogAnswer::Action ? QByteArray("original changed") : QByteArray("original"));
        // The changed flag stays set only after Cancel. The text area shows the edited text
        // whatever the answer.
        QCOMPARE(App()->SomeThingHasChanged, cancel);
        QCOMPARE(ta()->toPlainText(), QStringLiteral("original changed"));
        // The flag is clear once the quit is under way: a second close asks nothing.
        if (!cancel) {
            boxes.clear();
            // Once a quit is under way, the changed flag is clear. A second DoClose therefore
            // returns false and asks nothing.
            QVERIFY(!App()->DoClose());
            QVERIFY(boxes.dialogs.isEmpty());
            QCOMPARE(runUntilQuit(), 0);
        }
    }

    // Replacing the text, through Open or a recent file, asks the question of closing first
    // when the text has unsaved changes: Save writes it and the file opens, Don't Save opens
    // the file, Cancel keeps the text, its file and its changed state. Without a change
    // nothing is asked.
    void theSaveQuestionBeforeOpening_data()
    {
        // There are two ways of opening and four cases, which makes eight rows. The answer of the
        // "no change" rows is never used, because no question is asked.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<DialogAnswer>("answer");
        for (const char *entry : {"Open", "recent file"}) {
            QTest::addRow("%s, Save", entry) << QString::fromLatin1(entry) << true << DialogAnswer::Action;
            QTest::addRow("%s, Don't Save", entry) << QString::fromLatin1(entry) << true << DialogAnswer::Alternate;
            QTest::addRow("%s, Cancel", entry) << QString::fromLatin1(entry) << true << DialogAnswer::Cancel;
            QTest::addRow("%s, no change", entry) << QString::fromLatin1(entry) << false << DialogAnswer::Cancel;
        }
    }
    void theSaveQuestionBeforeOpening()
    {
        QFETCH(QString, entry);
        QFETCH(bool, changed);
        QFETCH(DialogAnswer, answer);
        const QString next = writeFile(QStringLiteral("next.txt"), "next text");
        // next is opened first so that it is in the recent-files submenu before the current file
        // is opened.
        open(next);
        const QString current = writeFile(QStringLiteral("current.txt"), "current");
        open(current);
        if (changed)
            type(QStringLiteral(" changed"));
        const QString before = ta()->toPlainText();
        boxes.clear();
        boxes.setDialogAnswer(answer);

        openBy(entry, next);

        QCOMPARE(boxes.dialogs.size(), changed ? 1 : 0);
        if (changed)
            checkSaveQuestion(boxes.dialogs.first());
        QVERIFY(saveRequests.isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
        // The current file gets the typed words only when the text was changed and the answer was
        // Save.
        QCOMPARE(contents(current), QByteArray(answer == DialogAnswer::Action && changed ? "current changed" : "current"));
        // The old text is kept only when there was a change and the answer was Cancel. In every
        // other row, next's text, file and unchanged state take over.
        const bool kept = changed && answer == DialogAnswer::Cancel;
        QCOMPARE(ta()->toPlainText(), kept ? before : QStringLiteral("next text"));
        QCOMPARE(App()->SomeThingHasChanged, kept);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), kept ? current : next);
        // Opening never starts a quit, so every row ends with -7 from runUntilQuit.
        QCOMPARE(runUntilQuit(), -7);
    }

    // Save in that question for a document without a file goes through the save dialog;
    // when the save does not happen, nothing is opened and the text stays, unsaved.
    void saveBeforeOpeningANewDocument_data()
    {
        // Each way of opening is tried with a write that succeeds, with a cancelled dialog, and
        // with a target inside a folder that does not exist.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("target"); // empty: the dialog is cancelled
        QTest::addColumn<bool>("saved");
        for (const char *entry : {"Open", "recent file"}) {
            QTest::addRow("%s, written", entry) << QString::fromLatin1(entry) << QStringLiteral("new-doc.txt") << true;
            QTest::addRow("%s, dialog cancelled", entry) << QString::fromLatin1(entry) << QString() << false;
            QTest::addRow("%s, write fails", entry)
                << QString::fromLatin1(entry) << QStringLiteral("missing-folder/new-doc.txt") << false;
        }
    }
    void saveBeforeOpeningANewDocument()
    {
        QFETCH(QString, entry);
        QFETCH(QString, target);
        QFETCH(bool, saved);
        const QString next = writeFile(QStringLiteral("next.txt"), "next text");
        open(next);
        // Dropping the file makes Save in the question go through the save dialog. That is shown
        // by the single save request checked below.
        DivivMabo::CurrentFolderItem.reset(); // as a document that was never saved
        replaceText(QStringLiteral("new words"));
        // With no target, saveAnswer is left unset here and the dialog is cancelled.
        if (!target.isEmpty())
            saveAnswer = path(target);
        boxes.setDialogAnswer(DialogAnswer::Action);

        openBy(entry, next);

        QCOMPARE(boxes.dialogs.size(), 1);
        QCOMPARE(saveRequests.size(), 1);
        if (saved) {
            QCOMPARE(contents(path(target)), QByteArray("new words"));
            QCOMPARE(ta()->toPlainText(), QStringLiteral("next text"));
            QVERIFY(!App()->SomeThingHasChanged);
            QCOMPARE(DivivMabo::CurrentFolderItem->path(), next);
            QVERIFY(boxes.boxes.isEmpty());
        } else {
            QCOMPARE(ta()->toPlainText(), QStringLiteral("new words"));
            QVERIFY(App()->SomeThingHasChanged);
            QVERIFY(!DivivMabo::CurrentFolderItem);
            // A failure box appears only when a write was attempted, as with the missing folder. A
            // cancelled dialog shows nothing.
            QCOMPARE(boxes.boxTexts(), target.isEmpty() ? QStringList()
                                                         : QStringList{QStringLiteral("La sauvegarde a échoué.")});
        }
        QCOMPARE(runUntilQuit(), -7);
    }

    // Save in the question for a document that has no file yet goes through the save
    // dialog; when that save does not happen, the close is cancelled and the text stays.
    void saveInTheQuestionForANewDocument_data()
    {
        QTest::addColumn<QString>("target"); // empty: the dialog is cancelled
        QTest::addColumn<bool>("saved");
        QTest::newRow("written") << QStringLiteral("new-doc.txt") << true;
        QTest::newRow("dialog cancelled") << QString() << false;
        QTest::newRow("write fails") << QStringLiteral("missing-folder/new-doc.txt") << false;
    }
    void saveInTheQuestionForANewDocument()
    {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        open(writeFile(QStringLiteral("to-forget.txt"), "words"));
        DivivMabo::CurrentFolderItem.reset(); // as a document that was never saved
        type(QStringLiteral(" more words"));
        if (!target.isEmpty())
            saveAnswer = path(target);
        boxes.setDialogAnswer(DialogAnswer::Action);

        // DoClose returns true when the close is cancelled, so a save that did not happen must
        // leave cancelled true and both quit flags false.
        const bool cancelled = App()->DoClose();

        QCOMPARE(boxes.dialogs.size(), 1);
        QCOMPARE(saveRequests.size(), 1);
        QCOMPARE(cancelled, !saved);
        QCOMPARE(App()->Quitter, saved);
        QCOMPARE(App()->QuitDone, saved);
        QCOMPARE(runUntilQuit(), saved ? 0 : -7);
        // The text area keeps the typed words in every case, whether the quit goes ahead or not.
        QCOMPARE(ta()->toPlainText(), QStringLiteral("words more words"));
        if (saved) {
            QCOMPARE(contents(path(target)), QByteArray("words more words"));
            QVERIFY(!App()->SomeThingHasChanged);
            QVERIFY(boxes.boxes.isEmpty());
        } else {
            QVERIFY(App()->SomeThingHasChanged);
            QVERIFY(!DivivMabo::CurrentFolderItem);
            QCOMPARE(boxes.boxTexts(), target.isEmpty() ? QStringList()
                                                         : QStringList{QStringLiteral("La sauvegarde a échoué.")});
            // The text can still be saved afterwards.
            saveAnswer = path(QStringLiteral("rescued.txt"));
            QVERIFY(App()->_MenuSave_Action());
            QCOMPARE(contents(path(QStringLiteral("rescued.txt"))), QByteArray("words more words"));
        }
    }

    void saveInTheQuestionWritesAnEmptiedText()
    {
        const QString p = writeFile(QStringLiteral("emptied.txt"), "something");
        open(p);
        // The close question's Save writes the emptied text as a zero-byte file. Compare the
        // menu's Save, which writes nothing for an empty text.
        replaceText(QString());
        boxes.setDialogAnswer(DialogAnswer::Action);
        QVERIFY(!App()->DoClose());
        QCOMPARE(runUntilQuit(), 0);
        QCOMPARE(contents(p), QByteArray());
    }

    void withoutChangesClosingQuitsAtOnce_data()
    {
        // These are the same four ways of closing as in theSaveQuestion, this time with nothing
        // changed.
        QTest::addColumn<QString>("entry");
        QTest::newRow("window") << QStringLiteral("window");
        QTest::newRow("DoClose") << QStringLiteral("DoClose");
        QTest::newRow("Event_CancelClose") << QStringLiteral("Event_CancelClose");
        QTest::newRow("quit item") << QStringLiteral("quit item");
    }
    void withoutChangesClosingQuitsAtOnce()
    {
        QFETCH(QString, entry);
        open(writeFile(QStringLiteral("unchanged.txt"), "unchanged"));
        QVERIFY(!App()->SomeThingHasChanged);
        // closeBy returns false because nothing refused the close. No question is asked, and the
        // quit completes with 0.
        QVERIFY(!closeBy(entry));
        QVERIFY(boxes.dialogs.isEmpty());
        QVERIFY(App()->Quitter);
        QVERIFY(App()->QuitDone);
        QCOMPARE(runUntilQuit(), 0);
    }

    // Bytes that are not plain UTF-8 text: the file opens, an unchanged document is saved
    // byte for byte, and an edit keeps every byte it did not touch.
    void documentsThatAreNotPlainUtf8_data()
    {
        // A null string in shown skips the check of the displayed text. The byte-for-byte checks
        // below run for every row.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown"); // what the text area shows; null: not checked
        QTest::newRow("Latin-1 accents") << QByteArray("caf\xe9 cr\xe8me\n") << QStringLiteral("café crème\n");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\u0080z");
        QTest::newRow("sequence cut at the end") << QByteArray("abc\xc3") << QStringLiteral("abc\u00c3");
        QTest::newRow("overlong form") << QByteArray("x\xc0\xafy") << QString();
        QTest::newRow("encoded surrogate") << QByteArray("x\xed\xa0\x80y") << QString();
        QTest::newRow("beyond U+10FFFF") << QByteArray("x\xf4\x90\x80\x80y") << QString();
        // The length is given because the bytes hold a NUL. Built from the literal alone, the
        // array would stop at the first NUL.
        QTest::newRow("bytes FE FF") << QByteArray("\xfe\xff\x00t", 4) << QString();
        // Eight bytes, including three NULs, which the text must keep through both saves.
        QTest::newRow("NUL bytes in UTF-8") << QByteArray("a\0b\0\0c\xc3\xa9", 8) << QString();
        QTest::newRow("NUL bytes in Latin-1") << QByteArray("\0\xe9\0", 3) << QString();
        QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbfhello") << QString();
        QTest::newRow("Windows line breaks") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
        QTest::newRow("Windows line breaks, Latin-1") << QByteArray("\xe9t\xe9\r\nhiver\r\n") << QString();
        QTest::newRow("old Mac line breaks") << QByteArray("one\rtwo\r") << QStringLiteral("one\ntwo\n");
        QTest::newRow("mixed line breaks") << QByteArray("first\r\nsecond\nthird\rfourth\n\r\n")
                                           << QStringLiteral("first\nsecond\nthird\nfourth\n\n");
        QTest::newRow("mixed line breaks, Latin-1") << QByteArray("\xe9t\xe9\n\r\nhiver\r\r\n") << QString();
        QTest::newRow("binary bytes around line feeds") << QByteArray("\x01\n\xff\x02\r\x03\n\n\x04") << QString();
        QTest::newRow("paragraph separator and frame marks")
            << QByteArray("a\xe2\x80\xa9" "b\xef\xb7\x90" "c\xef\xb7\x91" "d\ne") << QStringLiteral("a\nb\nc\nd\ne");
        QTest::newRow("line separator and next line") << QByteArray("a\xe2\x80\xa8" "b\xc2\x85" "c\x0b\x0c") << QString();
    }
    void documentsThatAreNotPlainUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString p = writeFile(QStringLiteral("odd.txt"), bytes);
        open(p);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), p);
        if (!shown.isNull())
            QCOMPARE(ta()->toPlainText(), shown);

        saveAnswer = path(QStringLiteral("odd-copy.txt"));
        QVERIFY(App()->_MenuSaveAs_Action());
        // The unchanged document written through Save As must be identical to the bytes that were
        // read.
        QCOMPARE(contents(path(QStringLiteral("odd-copy.txt"))), bytes);

        type(QStringLiteral("!"));
        saveAnswer = path(QStringLiteral("odd-edited.txt"));
        QVERIFY(App()->_MenuSaveAs_Action());
        // The typed character lands at the end and is written as the single byte '!'. Every other
        // byte stays as read.
        QCOMPARE(contents(path(QStringLiteral("odd-edited.txt"))), bytes + "!");
    }

    // A name in another encoding than UTF-8, as the dialogs show it: the file opens, and
    // saves to the same bytes of a name; such a name stays out of the recent files, which
    // the preferences file keeps as UTF-8 text.
    void aFileWhoseNameIsNotUtf8()
    {
        // The name is built as raw bytes, so it never passes through QString and is not valid
        // UTF-8 on disk.
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
        const auto writeNative = [&native](const QByteArray &bytes) {
            // POSIX open and write create the file under those exact bytes of a name, without any
            // conversion by Qt.
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::close(fd) == 0;
        };
        const auto readNative = [&native] {
            QFile f;
            const int fd = ::open(native.constData(), O_RDONLY);
            // QFile takes over the descriptor with AutoCloseHandle, so the descriptor is closed
            // along with QFile. Any failure reads as "<missing>".
            if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                return QByteArray("<missing>");
            return f.readAll();
        };
        QVERIFY(writeNative("au caf\xe9"));
        open(writeFile(QStringLiteral("listed.txt"), "listed"));
        const QStringList listed = listedPaths();
        const QString shown = QFile::decodeName(native);
        // Decoded for display, the invalid byte becomes U+FFFD. The name the user sees therefore
        // differs from the bytes on disk.
        QCOMPARE(QFileInfo(shown).fileName(), QStringLiteral("caf\uFFFD.txt"));

        // The file is opened through the shown name with U+FFFD in it, and its content still shows
        // as text.
        open(shown);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(ta()->toPlainText(), QStringLiteral("au café"));
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("caf\uFFFD.txt"));
        type(QStringLiteral(" noir"));
        QVERIFY(App()->_MenuSave_Action());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(saveRequests.isEmpty());
        // The save reaches the file with the original name bytes. The next check shows that no
        // file was created under the shown name with U+FFFD.
        QCOMPARE(readNative(), QByteArray("au caf\xe9 noir"));
        QVERIFY(!QFileInfo::exists(shown));
        QVERIFY(!App()->SomeThingHasChanged);
        // The recent list, and the preferences file that stores it, stay as they were before the
        // file with this name was opened.
        QCOMPARE(listedPaths(), listed);
        QCOMPARE(storedRecents(), std::optional<QStringList>(listed));
        ::unlink(native.constData());
    }

    void anEditedLatin1DocumentStaysLatin1()
    {
        // A Latin-1 file is read and shown as accented text.
        const QString p = writeFile(QStringLiteral("latin1.txt"), "No\xebl \xe0 l'\xe9t\xe9");
        open(p);
        QCOMPARE(ta()->toPlainText(), QStringLiteral("Noël à l'été"));
        type(QStringLiteral(", à Pâques ça"));
        QVERIFY(App()->_MenuSave_Action());
        // Characters typed that Latin-1 can hold are written as single Latin-1 bytes, so the whole
        // file stays Latin-1.
        QCOMPARE(contents(p), QByteArray("No\xebl \xe0 l'\xe9t\xe9, \xe0 P\xe2ques \xe7" "a"));
    }

    void aLatin1DocumentThatGainsOtherCharactersIsSavedAsUtf8()
    {
        // Typed characters that Latin-1 cannot hold make the whole file UTF-8, including the é
        // that was read as a Latin-1 byte.
        const QString p = writeFile(QStringLiteral("gains.txt"), "caf\xe9 ");
        open(p);
        type(QStringLiteral("5 € 🙂"));
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), QStringLiteral("café 5 € 🙂").toUtf8());
        // Read again, nothing was lost.
        open(p);
        // Opening the saved file again shows the same text, so the switch to UTF-8 lost nothing.
        QCOMPARE(ta()->toPlainText(), QStringLiteral("café 5 € 🙂"));
    }

    // One very large document, not UTF-8, with NUL bytes: it opens, and saved unchanged it
    // is the same file.
    void aHundredMegabyteDocument()
    {
        const QString big = path(QStringLiteral("big.txt"));
        {
            // Each line is 99 bytes: the letter a, one byte at position 10 and a NUL at 20, plus
            // '\n', for 100 bytes. A million lines make exactly 100,000,000 bytes.
            QByteArray line(99, 'a');
            line[10] = '\xe9';
            line[20] = '\0';
            line.append('\n');
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A failed write makes QCOMPARE return from the test at once, without going on to
            // write the remaining lines.
            for (int i = 0; i < 1000 * 1000; ++i)
                QCOMPARE(f.write(line), qint64(line.size()));
        }
        QCOMPARE(QFileInfo(big).size(), qint64(100 * 1000 * 1000));
        open(big);
        QVERIFY(boxes.boxes.isEmpty());
        // The final '\n' opens an empty last block, which gives 1,000,001 blocks. The character
        // count is 99,000,000 characters plus 1,000,001 block ends, which is 100,000,001.
        QCOMPARE(ta()->document()->blockCount(), 1000 * 1000 + 1);
        QCOMPARE(ta()->document()->characterCount(), 100 * 1000 * 1000 + 1);
        QCOMPARE(DivivMabo::CurrentFolderItem->path(), big);

        const QString copy = path(QStringLiteral("big-copy.txt"));
        saveAnswer = copy;
        QVERIFY(App()->_MenuSaveAs_Action());
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(QFileInfo(copy).size(), QFileInfo(big).size());
        // The same size and the same SHA-256 digest show that the unchanged copy is the same file,
        // byte for byte.
        QCOMPARE(hashOf(copy), hashOf(big));

        // Let the memory go before the next test.
        open(writeFile(QStringLiteral("small.txt"), "small"));
        // Both large files are deleted after the small document replaced the large one, so they
        // take no disk space in later tests.
        QFile::remove(big);
        QFile::remove(copy);
    }
};

VELANTORIS_APP_TEST_MAIN(DocumentsTest)
#include "DocumentsTest.moc"
