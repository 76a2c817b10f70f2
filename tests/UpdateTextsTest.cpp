// The update texts follow the interface language: the driver's messages, the Help menu's
// item, the update windows' titles and captions; a language other than 0, 1 or 2 touches
// nothing and creates no window.
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "localisation/PrefsDlg.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"
#include "update/SparkleModule.h"
#include "update/UpdateDlg.h"
#include "update/WEventLog.h"
#include "update/WLoadUpdate.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QPushButton>

namespace {
// Counts the top-level widgets whose meta-object inherits the given class name; the name must be
// namespace-qualified, as in the calls below.
int windowsNamed(const char *className)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits(className))
            ++n;
    return n;
}
} // namespace

class UpdateTextsTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    // Only the start-up routine runs, with no Event_Open, so the update windows are created only
    // when their accessors are first called.
    void initTestCase() { Velantoris::StartUpRoutine(*App()); }

    // Before any language was applied.
    void otherLanguagesSetNothing()
    {
        // QtTest runs the slots in declaration order, so this runs before any real language is
        // applied; 3 and -1 go straight to SetLangageSparkle.
        for (qint32 langage : {3, -1}) {
            DivivBasic::Langage = langage;
            SparkleModule::SetLangageSparkle();
        }
        QVERIFY(SparkleModule::StrSparkleInitError.isEmpty());
        QVERIFY(SparkleModule::StrNotWebConnected.isEmpty());
        QVERIFY(SparkleModule::StrWinInstructions.isEmpty());
        // The item keeps its text from before any language was applied, which is not the English
        // "Check for update".
        QCOMPARE(MenuCheckUpdate()->text(), QStringLiteral("Check Update"));
        QCOMPARE(windowsNamed("Velantoris::WLoadUpdate"), 0);
        // Zero windows shows that an unknown language never calls the accessors that create them.
        QCOMPARE(windowsNamed("Velantoris::UpdateDlg"), 0);
        QCOMPARE(windowsNamed("Velantoris::WEventLog"), 0);
    }

    void texts_data()
    {
        QTest::addColumn<qint32>("langage");
        // The expected list must follow the same order as the actual list built in texts.
        QTest::addColumn<QStringList>("expected");
        // StrSparkleInitError, StrNotWebConnected, the menu item, the preferences dialog's
        // check box, UpdateDlg's title and its
        // PBOk, PBYes, PBNo, PBAbort, WLoadUpdate's title, PBGo, PBUpdate, WEventLog's
        // title, StrOf, StrVersionNumbers, StrDownloadSuccess, StrWarningDowload.
        QTest::newRow("English") << 0 << QStringList{
            "Failed to initialize Sparkle",
            "You are not connected to a network.\nYou cannot check for update...",
            "Check for update", "Check for updates at start", "Checking update", "Ok", "Yes", "No", "Abort",
            "Downloading", "Download the update", "Do update", "Events Log", ") of ",
            "Warging ! The version numbers", "Download is successfull",
            "VelantorisGo downloadSetup.zip.\nBefore execute Setup.zip exit Velantoris. "};
        QTest::newRow("French") << 1 << QStringList{
            "Echec à l'initialisation de Sparkle",
            "Vous n'êtes pas connectés à un réseau.\nVous ne pouvez vérifier les mises à jour...",
            "Vérifier les mises à jour", "Vérifier les mises à jour au démarrage", "Vérification des mises à jour", "Ok", "Oui", "Non",
            "Abandonner", "Téléchargement", "Télécharger la mise à jour", "Faire la mise à jour",
            "Registre des événements", ") de ", "Attention ! Les numéros de version",
            "Le téléchargement est réussi",
            "VelantorisVa télécharger Setup.zip.\nAvant d'éxécuter Setup.zip quittez Velantoris."};
        QTest::newRow("German") << 2 << QStringList{
            "Fehler bei der Initialisierung von Sparkle",
            "Sie sind nicht mit einem Netzwerk verbunden sind.\nSie können nicht nach Updates suchen...",
            "Nach Updates suchen", "Nach Updates beim Start", "Update-Prüfung aus", "Ok", "Ja", "Nein", "Aufgeben",
            "Herunterladen", "Laden Sie das Update", "Zur Aktualisierung", "Bericht der Ereignisse",
            ") von", "Achtung! Die Versionsnummern", "Der Download ist erfolgreich",
            "Go Velantoriszum Download Setup.zip.\nVor der Durchführung von Setup.zip verlassen Velantoris."};
    }
    void texts()
    {
        QFETCH(qint32, langage);
        QFETCH(QStringList, expected);
        // The expected StrWarningDowload contains "Setup.zip", so SetupName is set before the
        // language is applied.
        SparkleModule::SetupName = QStringLiteral("Setup.zip");
        DivivBasic::Langage = langage;
        // SetLangage here updates the menu item, the preferences check box and the window
        // captions, as well as the Sparkle strings.
        DivivBasic::SetLangage();
        // Calling the accessors creates each window on its first use; later rows reuse the same
        // one.
        const QStringList actual = {
            SparkleModule::StrSparkleInitError, SparkleModule::StrNotWebConnected, MenuCheckUpdate()->text(),
            PrefsDlg()->CBUpdAtStart()->text(),
            UpdateDlg()->windowTitle(), UpdateDlg()->PBOk()->text(), UpdateDlg()->PBYes()->text(),
            UpdateDlg()->PBNo()->text(), UpdateDlg()->PBAbort()->text(), WLoadUpdate()->windowTitle(),
            WLoadUpdate()->PBGo()->text(), WLoadUpdate()->PBUpdate()->text(), WEventLog()->windowTitle(),
            SparkleModule::StrOf, SparkleModule::StrVersionNumbers, SparkleModule::StrDownloadSuccess,
            SparkleModule::StrWarningDowload};
        QCOMPARE(actual, expected);
        // The windows exist once each, hidden.
        QCOMPARE(windowsNamed("Velantoris::WLoadUpdate"), 1);
        // One window each after all three rows shows the accessors do not make a new window per
        // language.
        QCOMPARE(windowsNamed("Velantoris::UpdateDlg"), 1);
        QCOMPARE(windowsNamed("Velantoris::WEventLog"), 1);
        // Applying a language creates the windows without showing them.
        QVERIFY(!UpdateDlg()->isVisible() && !WLoadUpdate()->isVisible() && !WEventLog()->isVisible());
        // The URL base is the same for every language.
        QCOMPARE(SparkleModule::StrUrlBase, QStringLiteral("https://www.brunelvast.example/Contents/Velantoris/"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A language other than 0, 1 or 2 after a real one keeps what the last one set.
    void otherLanguageKeepsTheTexts()
    {
        // German is applied first, so the unknown 7 has texts it could overwrite.
        DivivBasic::Langage = 2;
        DivivBasic::SetLangage();
        DivivBasic::Langage = 7;
        DivivBasic::SetLangage();
        QCOMPARE(SparkleModule::StrSparkleInitError, QStringLiteral("Fehler bei der Initialisierung von Sparkle"));
        QCOMPARE(MenuCheckUpdate()->text(), QStringLiteral("Nach Updates suchen"));
    }
};

VELANTORIS_APP_TEST_MAIN(UpdateTextsTest)
#include "UpdateTextsTest.moc"
