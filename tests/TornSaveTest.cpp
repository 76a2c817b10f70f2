// A document written over itself (a second hard link) whose save fails part-way on a disk
// that stays full, so that its old text cannot be put back either (SaveFaultShim, put before
// the C library's in this test's process): the message says the save failed and names the
// copy that holds the old text whole; the text stays unsaved, and the next save, with room,
// writes it and removes the copy. A save refused for room names the copies of older texts
// that killed saves left.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "localisation/LanguageTexts.h"
#include "support/AppTestMain.h"
#include "support/DocumentFixture.h"
#include "support/SaveProbeRun.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <unistd.h>

class TornSaveTest : public QObject, private DocumentFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qgetenv("LD_PRELOAD").contains("SaveFaultShim"))
            QSKIP("Run through ctest: the fault library must be put before the C library's.");
        startDocuments();
    }
    void init() { resetDocuments(); }

    void aTornSaveNamesTheCopyOfTheOldText()
    {
        const QByteArray old = QByteArray("the old text\n").repeated(4000);
        const QString p = writeFile(QStringLiteral("linked.txt"), old);
        QCOMPARE(::link(QFile::encodeName(p).constData(), QFile::encodeName(path(QStringLiteral("other.txt"))).constData()),
                 0);
        open(p);
        replaceText(QStringLiteral("the new text\n").repeated(5000));
        qputenv("SAVE_FAULT_FILE", QFile::encodeName(p));
        qputenv("SAVE_FAULT_AT", "20000");
        qputenv("SAVE_FAULT", "full");
        const auto noFault = qScopeGuard([] { qunsetenv("SAVE_FAULT"); });
        QVERIFY(App()->_MenuSave_Action());
        qunsetenv("SAVE_FAULT");

        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral(".linked.txt.velantoris-backup.*")},
                                                              QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        const QString copy = path(copies.first());
        QCOMPARE(contents(copy), old);
        QVERIFY(contents(p) != old);
        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("La sauvegarde a échoué.\n\nL'ancien texte, entier, est "
                                                              "gardé dans :\n")
                                               + copy});
        QVERIFY(App()->SomeThingHasChanged);
        QVERIFY(MenuSave()->isVisible());

        QVERIFY(App()->_MenuSave_Action());
        QCOMPARE(contents(p), QStringLiteral("the new text\n").repeated(5000).toUtf8());
        QCOMPARE(contents(path(QStringLiteral("other.txt"))), contents(p));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!App()->SomeThingHasChanged);
    }

    // A save refused for room where a killed save (SaveProbe, in a process of its own) left
    // a copy of an older text: the file stays as it was, and the message names that copy,
    // which takes room.
    void aRefusedSaveNamesTheCopiesThatTakeRoom()
    {
        const QByteArray old = QByteArray("the old text\n").repeated(4000);
        const QString p = writeFile(QStringLiteral("refused.txt"), old);
        QCOMPARE(::link(QFile::encodeName(p).constData(), QFile::encodeName(path(QStringLiteral("refused-link.txt"))).constData()),
                 0);
        QProcessEnvironment killedSave;
        killedSave.insert(QStringLiteral("SAVE_FAULT_FILE"), p);
        killedSave.insert(QStringLiteral("SAVE_FAULT_AT"), QStringLiteral("20000"));
        killedSave.insert(QStringLiteral("SAVE_FAULT"), QStringLiteral("kill"));
        QCOMPARE(SaveProbeRun::probeResult({p, QStringLiteral("60000"), QStringLiteral("document")}, QString(),
                                           QString(), killedSave),
                 QByteArray("<killed>"));
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral(".refused.txt.velantoris-backup.*")},
                                                              QDir::Files | QDir::Hidden);
        QCOMPARE(copies.size(), 1);
        const QString copy = path(copies.first());
        open(p);
        const QByteArray torn = contents(p);
        replaceText(QStringLiteral("the new text\n").repeated(5000));

        qputenv("SAVE_FAULT_FILE", QFile::encodeName(p));
        qputenv("SAVE_FAULT_AT", "0");
        qputenv("SAVE_FAULT", "enospc");
        const auto noFault = qScopeGuard([] { qunsetenv("SAVE_FAULT"); });
        QVERIFY(App()->_MenuSave_Action());
        qunsetenv("SAVE_FAULT");

        QCOMPARE(boxes.boxTexts(), QStringList{QStringLiteral("La sauvegarde a échoué.\n\nDes copies d'anciens textes du "
                                                              "fichier prennent de la place :\n")
                                               + copy});
        QCOMPARE(contents(p), torn);
        QCOMPARE(contents(copy), old);
        QVERIFY(App()->SomeThingHasChanged);
    }
};

VELANTORIS_APP_TEST_MAIN(TornSaveTest)
#include "TornSaveTest.moc"
