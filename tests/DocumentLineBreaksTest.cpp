// The user's edits and Undo, by the keys and commands of the text area: every line break an
// edit does not touch is written back as it was read, a typed one takes the document's first
// form, and Undo and Redo give each break back the form it had.
#include "app/App.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTextBlock>

class DocumentLineBreaksTest : public QObject, private DocumentFixture {
    Q_OBJECT

private:

    // Gives the keyboard to the text area, as a click into it does.
    static void focusTheText()
    {
        MW()->show();
        MW()->activateWindow();
        ta()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(MW()));
        // The offscreen platform keeps a window it hid (the windows go at a quit) as its
        // focus window, so showing it again does not make it the application's active one.
        QApplication::setActiveWindow(MW());
        QCOMPARE(QApplication::focusWidget(), ta());
    }

    // One step of the user's with the text: "before W" / "after W" put the cursor at the
    // start / end of the word W, "at N" at the position N; "select A..B" selects from the
    // start of the word A to the end of the word B, "select N M" from the position N to M;
    // "type T" types T; "Backspace", "Delete", "Enter", "Cut", "Paste", "Undo", "Redo" and
    // "End" are those keys, "Edit > Undo" is the menu item, and "Save" the Save command.
    static void doStep(const QString &step)
    {
        const auto at = [](const QString &word, bool end) {
            const qsizetype i = ta()->toPlainText().indexOf(word);
            return i < 0 ? -1 : int(i + (end ? word.size() : 0));
        };
        const QString rest = step.section(u' ', 1);
        QTextCursor c = ta()->textCursor();
        if (step.startsWith(QLatin1String("before ")) || step.startsWith(QLatin1String("after "))) {
            const int p = at(rest, step.startsWith(QLatin1String("after ")));
            QVERIFY2(p >= 0, qPrintable(step));
            c.setPosition(p);
            ta()->setTextCursor(c);
        } else if (step.startsWith(QLatin1String("at "))) {
            c.setPosition(rest.toInt());
            ta()->setTextCursor(c);
        } else if (step.startsWith(QLatin1String("select ")) && rest.contains(QLatin1String(".."))) {
            const int from = at(rest.section(QLatin1String(".."), 0, 0), false);
            const int to = at(rest.section(QLatin1String(".."), 1), true);
            QVERIFY2(from >= 0 && to > from, qPrintable(step));
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            ta()->setTextCursor(c);
        } else if (step.startsWith(QLatin1String("select "))) {
            c.setPosition(rest.section(u' ', 0, 0).toInt());
            c.setPosition(rest.section(u' ', 1).toInt(), QTextCursor::KeepAnchor);
            ta()->setTextCursor(c);
        } else if (step.startsWith(QLatin1String("type "))) {
            QTest::keyClicks(ta(), rest);
        } else if (step == QLatin1String("Backspace")) {
            QTest::keyClick(ta(), Qt::Key_Backspace);
        } else if (step == QLatin1String("Delete")) {
            QTest::keyClick(ta(), Qt::Key_Delete);
        } else if (step == QLatin1String("Enter")) {
            QTest::keyClick(ta(), Qt::Key_Return);
        } else if (step == QLatin1String("Cut")) {
            QTest::keyClick(ta(), Qt::Key_X, Qt::ControlModifier);
        } else if (step == QLatin1String("Paste")) {
            QTest::keyClick(ta(), Qt::Key_V, Qt::ControlModifier);
        } else if (step == QLatin1String("Undo")) {
            QTest::keyClick(ta(), Qt::Key_Z, Qt::ControlModifier);
        } else if (step == QLatin1String("Redo")) {
            QTest::keyClick(ta(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (step == QLatin1String("End")) {
            QTest::keyClick(ta(), Qt::Key_End, Qt::ControlModifier);
        } else if (step == QLatin1String("Edit > Undo")) {
            EditUndo()->trigger();
        } else if (step == QLatin1String("Save")) {
            MenuSave()->trigger();
            QVERIFY(!App()->SomeThingHasChanged);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private Q_SLOTS:
    void initTestCase() { startDocuments(); }
    void init() { resetDocuments(); }

    // The user's edits, by the keys and commands of the text area; every line break they do
    // not touch is written back as it was read, and a typed one takes the first one's form.
    void anEditKeepsTheLineBreaksItDidNotTouch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("Enter at the end") << QByteArray("a\r\nb\nc") << QStringLiteral("Enter at the end") << QByteArray("a\r\nb\nc\r\nd");
        QTest::newRow("Enter without a line break before")
            << QByteArray("abc") << QStringLiteral("Enter at the end") << QByteArray("abc\nd");
        QTest::newRow("Enter in a line") << QByteArray("ab\rcd\ne") << QStringLiteral("Enter after the first character")
                                         << QByteArray("a\rb\rcd\ne");
        QTest::newRow("two lines joined") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("Backspace at the third line")
                                          << QByteArray("a\r\nbc\rd");
        QTest::newRow("typed at both ends") << QByteArray("a\r\nb\nc\rd\xe2\x80\xa9" "e") << QStringLiteral("typed at both ends")
                                            << QByteArray("xa\r\nb\nc\rd\xe2\x80\xa9" "ey");
        QTest::newRow("lines pasted") << QByteArray("a\rb\nc") << QStringLiteral("lines pasted after the first character")
                                      << QByteArray("aX\rY\rb\nc");
        QTest::newRow("Latin-1 line feeds") << QByteArray("\xe9\r\n\xe8\n\xe0\n") << QStringLiteral("typed at both ends")
                                            << QByteArray("x\xe9\r\n\xe8\n\xe0\ny");
        QTest::newRow("text size changed") << QByteArray("a\r\nb\nc") << QStringLiteral("text size changed")
                                           << QByteArray("a\r\nb\nc!");
    }
    void anEditKeepsTheLineBreaksItDidNotTouch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, edit);
        QFETCH(QByteArray, saved);
        const QString p = writeFile(QStringLiteral("breaks.txt"), bytes);
        open(p);
        QTextCursor c = ta()->textCursor();
        if (edit == QLatin1String("Enter at the end")) {
            ta()->moveCursor(QTextCursor::End);
            QTest::keyClick(ta(), Qt::Key_Return);
            QTest::keyClick(ta(), Qt::Key_D);
        } else if (edit == QLatin1String("Enter after the first character")) {
            c.setPosition(1);
            ta()->setTextCursor(c);
            QTest::keyClick(ta(), Qt::Key_Return);
        } else if (edit == QLatin1String("Backspace at the third line")) {
            ta()->setTextCursor(QTextCursor(ta()->document()->findBlockByNumber(2)));
            QTest::keyClick(ta(), Qt::Key_Backspace);
        } else if (edit == QLatin1String("typed at both ends")) {
            ta()->moveCursor(QTextCursor::Start);
            QTest::keyClick(ta(), Qt::Key_X);
            ta()->moveCursor(QTextCursor::End);
            QTest::keyClick(ta(), Qt::Key_Y);
        } else if (edit == QLatin1String("lines pasted after the first character")) {
            c.setPosition(1);
            ta()->setTextCursor(c);
            ta()->insertPlainText(QStringLiteral("X\nY"));
        } else if (edit == QLatin1String("text size changed")) {
            const qint32 preferred = DivivMabo::TailleDuTexte;
            DivivMabo::TailleDuTexte = preferred + 5;
            MW()->ApplyTextSize();
            DivivMabo::TailleDuTexte = preferred;
            type(QStringLiteral("!"));
        }
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(App()->_MenuSave_Action());
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(contents(p), saved);
        // Saved again after one more edit, the breaks written stay as they are.
        type(QStringLiteral("."));
        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), saved + '.');
    }

    // Undo and Redo give every line break back the form it had, by the user's keys in the
    // text area (doStep). Most cases end with a character typed at the end and Save, so that
    // the text is written as the text area holds it even where the undoing took it back to
    // the file as read.
    void undoAndRedoGiveALineBreakItsForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("saved");
        const auto row = [](const QString &name, const QByteArray &bytes, QStringList steps, const QByteArray &saved) {
            steps << QStringLiteral("End") << QStringLiteral("type .") << QStringLiteral("Save");
            QTest::newRow(qPrintable(name)) << bytes << steps << saved + '.';
        };
        const QByteArray mixed("one\ntwo\r\nthree\rfour\xe2\x80\xa9" "five\r\nsix\n");
        QTest::newRow("Backspace, Undo, typed at the end")
            << mixed << QStringList{"before four", "Backspace", "Undo", "End", "type Z", "Save"} << mixed + "Z";

        // Each form, between two others; the document's first break is of another form, so
        // that a break given back as typed would show.
        const std::pair<QString, QByteArray> forms[] = {
            {"\\n", "\n"}, {"\\r\\n", "\r\n"}, {"\\r", "\r"}, {"U+2029", "\xe2\x80\xa9"},
            {"U+FDD0", "\xef\xb7\x90"}, {"U+FDD1", "\xef\xb7\x91"},
        };
        for (const auto &[name, form] : forms) {
            const QByteArray first = form == "\r" ? "\n" : "\r";
            const QByteArray bytes = "one" + first + "two" + form + "three" + first + "four";
            const QByteArray joined = "one" + first + "twothree" + first + "four";
            row(name + ", Backspace, Undo", bytes, {"before three", "Backspace", "Undo"}, bytes);
            row(name + ", Delete, Undo", bytes, {"after two", "Delete", "Undo"}, bytes);
            row(name + ", Backspace, Undo, Redo", bytes, {"before three", "Backspace", "Undo", "Redo"}, joined);
            row(name + ", Backspace, Undo, Redo, Undo", bytes, {"before three", "Backspace", "Undo", "Redo", "Undo"}, bytes);
            row(name + ", Backspace, Save, Undo", bytes, {"before three", "Backspace", "Save", "Undo"}, bytes);
        }

        // Several breaks of different forms at once.
        const QByteArray all("one\ntwo\r\nthree\rfour\xe2\x80\xa9" "five\xef\xb7\x90" "six\xef\xb7\x91" "seven\r\neight");
        row("a cut across four breaks, Undo", all, {"select wo..si", "Cut", "Undo"}, all);
        row("a cut across four breaks, Undo, Redo", all, {"select wo..si", "Cut", "Undo", "Redo"},
            "one\ntx\xef\xb7\x91" "seven\r\neight");
        row("a cut across four breaks, Undo, Redo, Undo", all, {"select wo..si", "Cut", "Undo", "Redo", "Undo"}, all);
        row("a cut pasted at the end, both undone", all, {"select wo..si", "Cut", "End", "Paste", "Undo", "Undo"}, all);
        row("breaks replaced by a typed letter, Undo", all, {"select ree..fi", "type X", "Undo"}, all);
        row("breaks replaced by Enter, Undo", all, {"select ree..fi", "Enter", "Undo"}, all);
        row("breaks replaced by Enter, Undo, Redo", all, {"select ree..fi", "Enter", "Undo", "Redo"},
            "one\ntwo\r\nth\nve\xef\xb7\x90" "six\xef\xb7\x91" "seven\r\neight");
        row("two joins, two Undos", all, {"before four", "Backspace", "before six", "Backspace", "Undo", "Undo"}, all);
        row("two joins, two Undos, one Redo", all,
            {"before four", "Backspace", "before six", "Backspace", "Undo", "Undo", "Redo"},
            "one\ntwo\r\nthreefour\xe2\x80\xa9" "five\xef\xb7\x90" "six\xef\xb7\x91" "seven\r\neight");
        row("Backspace, the Edit menu's Undo", mixed, {"before four", "Backspace", "Edit > Undo"}, mixed);
        row("after an empty line, Backspace, Undo", "one\n\r\ntwo\rthree", {"before two", "Backspace", "Undo"},
            "one\n\r\ntwo\rthree");

        // A typed break takes the document's first form, undone and redone as well.
        row("Enter, Undo, Redo", "one\r\ntwo\nthree", {"after tw", "Enter", "Undo", "Redo"}, "one\r\ntw\r\no\nthree");
        row("Enter, Backspace, Undo", "one\r\ntwo\nthree", {"after tw", "Enter", "Backspace", "Undo"},
            "one\r\ntw\r\no\nthree");
        row("Enter after an Undo", "one\rtwo\nthree", {"before three", "Backspace", "Undo", "after tw", "Enter"},
            "one\rtw\ro\nthree");
    }
    void undoAndRedoGiveALineBreakItsForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, saved);
        const QString p = writeFile(QStringLiteral("undone.txt"), bytes);
        open(p);
        focusTheText();
        for (const QString &step : steps) {
            doStep(step);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(contents(p), saved);
    }

    // Any edits, every one undone, give back the file as read; all redone, the text as it was
    // edited. The edits are drawn from a fixed seed: each case is always the same.
    void everyEditUndoneAndRedone_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void everyEditUndoneAndRedone()
    {
        QFETCH(quint32, seed);
        const QByteArray bytes("one\ntwo\r\n\r\nthree\rfour\xe2\x80\xa9\xe2\x80\xa9" "five\xef\xb7\x90" "six\xef\xb7\x91"
                               "seven\r\neight\n\rnine");
        open(writeFile(QStringLiteral("edited.txt"), bytes));
        focusTheText();
        QRandomGenerator random(seed);
        const QStringList edits{"Backspace", "Delete", "Enter", "type x", "Cut", "Paste", "Undo", "Redo", "Edit > Undo"};
        QStringList steps;
        const auto run = [&steps](const QString &step) {
            steps << step;
            doStep(step);
        };
        for (int i = 0; i < 40; ++i) {
            const int end = ta()->document()->characterCount() - 1;
            const int from = int(random.bounded(end + 1));
            const int to = from + int(random.bounded(qMin(end - from, 12) + 1));
            run(random.bounded(2) ? QStringLiteral("at %1").arg(from) : QStringLiteral("select %1 %2").arg(from).arg(to));
            run(edits.at(random.bounded(int(edits.size()))));
        }
        const auto saveAs = [this](const QString &name) {
            saveAnswer = path(name);
            App()->_MenuSaveAs_Action();
            return contents(path(name));
        };
        const auto failed = qScopeGuard([&steps] {
            if (QTest::currentTestFailed())
                qWarning("steps: %s", qPrintable(steps.join(QLatin1String(", "))));
        });
        while (ta()->document()->isRedoAvailable())
            run(QStringLiteral("Redo"));
        const QByteArray edited = saveAs(QStringLiteral("edited-all.txt"));
        while (ta()->document()->isUndoAvailable())
            run(QStringLiteral("Undo"));
        QCOMPARE(saveAs(QStringLiteral("edited-none.txt")), bytes);
        while (ta()->document()->isRedoAvailable())
            run(QStringLiteral("Redo"));
        QCOMPARE(saveAs(QStringLiteral("edited-again.txt")), edited);
        QVERIFY(boxes.boxes.isEmpty());
    }
};

VELANTORIS_APP_TEST_MAIN(DocumentLineBreaksTest)
#include "DocumentLineBreaksTest.moc"
