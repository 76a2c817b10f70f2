// The start-up with a preferences file from an earlier run (French, portrait, another
// reference length): the steps that read what earlier ones set see the file's values, in
// the order of the Open sequence.
#include "app/App.h"
#include "app/MW.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "localisation/AutoLangModule.h"
#include "localisation/DivivBasic.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QDir>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

class OpenSequenceTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        Velantoris::StartUpRoutine(*App());
        // An earlier run left French, portrait and a reference length of 250.
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("Brunelvast"));
        QVERIFY(QDir().mkpath(folder));
        App()->PrefFile = QDir(folder).filePath(QStringLiteral("MacPrefsVelantoris.txt"));
        App()->PrefVersion = 8;
        App()->Longueur = 250.0;
        App()->Orientation = 1;
        DivivBasic::Langage = 1;
        AutoLangModule::Automatic = false;
        QVERIFY(App()->WritePreferences());
        DivivBasic::Langage = 0;
        App()->Orientation = 0;
        App()->Longueur = 0;

        App()->Event_Open();
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxTexts().join(", ")));
    }

    void theSplashGreetsInTheStoredLanguage()
    {
        // Shown after the file was read and the language applied again.
        Velantoris::SplashScreen *s = SplashScreen();
        QVERIFY(s->isVisible());
        QCOMPARE(s->STSplash()->text(), QStringLiteral("Bienvenue dans\nVelantoris  ") + Velantoris::App::VersionText() + QStringLiteral(" !"));
        QCOMPARE(s->STInfos()->text(), QStringLiteral("Cliquez dans la fenêtre pour démarrer..."));
        QVERIFY(s->TimerSplash()->isActive());
    }

    void thePageSetupFollowsTheStoredOrientation()
    {
        // Taken after the file was read: portrait, and its sizes as they are.
        Velantoris::App *app = App();
        QCOMPARE(app->Orientation, 1);
        // The page setup comes from the print server after the window is up.
        QTRY_VERIFY(app->PrinterExist);
        QCOMPARE(app->PtrSp->pageLayout().orientation(), QPageLayout::Portrait);
        const QRectF paint = app->PtrSp->pageLayout().paintRect(QPageLayout::Point);
        QCOMPARE(app->PrintableWidthInPixels, qint32(paint.width()));
        QCOMPARE(app->PrintableHeightInPixels, qint32(paint.height()));
        QVERIFY(app->PrintableHeightInPixels > app->PrintableWidthInPixels);
    }

    void theVirtualPaperUsesTheStoredScale()
    {
        // After the scale of the stored length and after the page setup.
        Velantoris::App *app = App();
        QCOMPARE(app->Scale, 0.5);
        QCOMPARE(app->VirtualPaperHeightInit_InPixels, qint32(app->PrintableHeightInPixels / 72.0 * 25.4 / 0.5));
        QCOMPARE(app->VirtualPaperWidthInit_InPixels, qint32(app->PrintableWidthInPixels / 72.0 * 25.4 / 0.5));
        QVERIFY(app->VirtualPaperHeightInit_InPixels > 0);
    }

    void theSplashEndsOnceTheSequenceHasReturned()
    {
        // Its timer runs in the event loop, after the whole sequence: the main window is
        // then titled and ready.
        QTRY_VERIFY_WITH_TIMEOUT(!SplashScreen()->isVisible(), 30000);
        QVERIFY(MW()->isVisible());
        QCOMPARE(MW()->windowTitle(), Velantoris::App::TitleText());
    }
};

VELANTORIS_APP_TEST_MAIN(OpenSequenceTest)
#include "OpenSequenceTest.moc"
