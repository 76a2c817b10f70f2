// The rows of a language table: each kind of target takes the text of the language, rows are
// set in order, a target that cannot be found stops the table there, and a language other
// than 0, 1 or 2 sets nothing.
#include "localisation/TextTable.h"

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/system/Exceptions.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace TextTable;

namespace {

// Targets of the table's first and last rows; reading both shows whether a table ran from its
// start to its end.
QString firstGlobal;
QString lastGlobal;
// Texts passed to record, in call order; each test clears it before the table whose calls it
// checks.
QStringList calls;

// A guarded pointer turns null when the dialog is deleted, so window() would build a new one
// rather than return a dangling pointer.
QPointer<QDialog> theWindow;

// A window with the controls a table names, made on first use like the application's windows.
QDialog *window()
{
    if (!theWindow) {
        theWindow = new QDialog;
        (new QLabel(theWindow))->setObjectName(QStringLiteral("STLabel"));
        (new QPushButton(theWindow))->setObjectName(QStringLiteral("PBOk"));
        (new QGroupBox(theWindow))->setObjectName(QStringLiteral("GBBox"));
    }
    return theWindow;
}

void record(const QString &text)
{
    calls << text;
}

// T must have text(), as QLabel and QPushButton do; the group box shows its caption through
// title() and is read directly in the test.
template <typename T>
QString captionOf(const char *name)
{
    return notNil(window()->findChild<T *>(QString::fromLatin1(name)))->text();
}

// ApplyTexts reads the language from DivivBasic::Langage, so it is set first; 0, 1 and 2 pick the
// English, French and German columns, as the tests expect.
void applyIn(qint32 langage, std::span<const TextRow> rows, QObject *owner = nullptr)
{
    DivivBasic::Langage = langage;
    ApplyTexts(rows, owner);
}

// One row of each kind of target. The MenuItemIfAny row names an item that is not there, yet
// lastGlobal after it is still set, so that kind is passed over instead of stopping the table. The
// text-less Call row runs record with an empty text.
const TextRow everyKind[] = {
    {Global(firstGlobal), "one", "un", "eins"},
    {MenuItem("EditCopy"), "Copy", "Copier", "Kopieren"},
    {MenuItemIfAny("NoSuchItem"), "x", "x", "x"},
    {WindowTitle<window>(), "Title", "Titre", "Titel"},
    {Caption<window>("STLabel"), "Label", "Étiquette", "Beschriftung"},
    {Caption<window>("PBOk"), "Ok", "D'accord", "Gut"},
    {Caption<window>("GBBox"), "Box", "Boîte", "Kasten"},
    {Property("objectName"), "owner", "propriétaire", "Besitzer"},
    {Call(record), "called", "appelé", "gerufen"},
    {Call(record)},
    {Global(lastGlobal), "last", "dernier", "letzte"},
};

} // namespace

class TextTableTest : public QObject {
    Q_OBJECT
private slots:
    // Installs the application's menu bar once, before any table with menu-item rows runs.
    void initTestCase() { App()->MenuBar = MainMenuBar(); }
    // The window is made on its first use and lives through every test, so it is deleted only
    // here.
    void cleanupTestCase() { delete theWindow; }

    void everyTargetTakesItsText_data()
    {
        QTest::addColumn<int>("langage");
        QTest::addColumn<QStringList>("expected"); // first, item, title, label, button, box, owner, last
        QTest::addColumn<QString>("called");
        QTest::newRow("English") << 0 << QStringList{"one", "Copy", "Title", "Label", "Ok", "Box", "owner", "last"}
                                 << "called";
        QTest::newRow("French") << 1 << QStringList{"un", "Copier", "Titre", "Étiquette", "D'accord", "Boîte",
                                                    "propriétaire", "dernier"}
                                << "appelé";
        QTest::newRow("German") << 2 << QStringList{"eins", "Kopieren", "Titel", "Beschriftung", "Gut", "Kasten",
                                                    "Besitzer", "letzte"}
                                << "gerufen";
    }
    void everyTargetTakesItsText()
    {
        QFETCH(int, langage);
        QFETCH(QStringList, expected);
        QFETCH(QString, called);
        QObject owner;
        calls.clear();
        // The owner is the Property row's target: its objectName should become the language's
        // word.
        applyIn(langage, everyKind, &owner);
        const QStringList got = {firstGlobal, notNil(EditCopy())->text(), window()->windowTitle(),
                                 captionOf<QLabel>("STLabel"), captionOf<QPushButton>("PBOk"),
                                 notNil(window()->findChild<QGroupBox *>("GBBox"))->title(), owner.objectName(),
                                 lastGlobal};
        QCOMPARE(got, expected);
        // A step without a text of its own runs in its place with an empty text.
        QCOMPARE(calls, (QStringList{called, QString()}));
    }

    void otherLanguagesSetNothing_data()
    {
        QTest::addColumn<int>("langage");
        QTest::newRow("-1") << -1;
        QTest::newRow("3") << 3;
    }
    void otherLanguagesSetNothing()
    {
        QFETCH(int, langage);
        QObject owner;
        // English first, so every target holds a known text; the second table must then leave each
        // of them unchanged and make no call.
        applyIn(0, everyKind, &owner);
        // Cleared after the English run, so only calls made by the second table are counted.
        calls.clear();
        applyIn(langage, everyKind, &owner);
        QCOMPARE(firstGlobal, QStringLiteral("one"));
        QCOMPARE(window()->windowTitle(), QStringLiteral("Title"));
        QCOMPARE(lastGlobal, QStringLiteral("last"));
        QVERIFY(calls.isEmpty());
    }

    // A target that cannot be found stops the table at its row; the rows before it are set,
    // the rows after it keep their texts.
    void aMissingTargetStopsTheTable_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("menu item") << "menu item";
        QTest::newRow("control") << "control";
        QTest::newRow("undeclared property") << "property";
    }
    void aMissingTargetStopsTheTable()
    {
        QFETCH(QString, missing);
        const TextRow menu[] = {{Global(firstGlobal), "one", "un", "eins"},
                                {MenuItem("NoSuchItem"), "x", "x", "x"},
                                {Global(lastGlobal), "last", "dernier", "letzte"}};
        const TextRow control[] = {{Global(firstGlobal), "one", "un", "eins"},
                                   {Caption<window>("NoSuchControl"), "x", "x", "x"},
                                   {Global(lastGlobal), "last", "dernier", "letzte"}};
        const TextRow property[] = {{Global(firstGlobal), "one", "un", "eins"},
                                    {Property("NoSuchProperty"), "x", "x", "x"},
                                    {Global(lastGlobal), "last", "dernier", "letzte"}};
        // The three tables differ only in their middle row; the spans point into the local arrays,
        // which live until the test ends.
        const std::span<const TextRow> rows = missing == "menu item" ? std::span<const TextRow>(menu)
                                              : missing == "control" ? std::span<const TextRow>(control)
                                                                     : std::span<const TextRow>(property);
        QObject owner;
        // Emptied first, so "un" shows the first row ran in French and an empty lastGlobal shows
        // the third row never ran.
        firstGlobal.clear();
        lastGlobal.clear();
        // Set directly instead of through applyIn, so that ApplyTexts itself is the call the
        // exception check wraps.
        DivivBasic::Langage = 1;
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ApplyTexts(rows, &owner));
        QCOMPARE(firstGlobal, QStringLiteral("un"));
        QVERIFY(lastGlobal.isEmpty());
        // A misspelt property is not made up on the owner.
        QVERIFY(owner.dynamicPropertyNames().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // The application object is made before qExec and outlives it, so every slot runs while it
    // exists.
    Velantoris::App app(argc, argv);
    TextTableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TextTableTest.moc"
