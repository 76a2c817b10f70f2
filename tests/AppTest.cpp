// The start-up chain, the application's Open sequence, its menu handlers and the handler for
// exceptions that nothing catches.
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "app/StartUp.h"
#include "localisation/DivivBasic.h"
#include "platform/print/PrinterDialogSeam.h"
#include "platform/system/Exceptions.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"
#include "support/AppTestMain.h"
#include "support/MessageBoxRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

namespace {
// An object whose event handler fails, to reach the guard through the event loop.
class FailingReceiver : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw OutOfBoundsException(QStringLiteral("row 7"));
        return QObject::event(e);
    }
};
} // namespace

class AppTest : public QObject {
    Q_OBJECT

private:
    MessageBoxRecorder boxes;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(DivivMabo::TailleDuTexte, 0);
        QCOMPARE(DivivMabo::LangageIndex, 0);
        QVERIFY(App());
        Velantoris::StartAhead();
        Velantoris::StartUpRoutine(*App());
        // The voice list is filled before the Open sequence starts.
        QVERIFY(MW()->LBVoice()->ListCount() > 0);
        QVERIFY(!DivivMabo::DontHasVoices);
        App()->Event_Open();
    }

    void versionAndTitle()
    {
        const QString version = QStringLiteral("Version %1.%2.%3 (Build %4)")
                                    .arg(VELANTORIS_VERSION_MAJOR).arg(VELANTORIS_VERSION_MINOR)
                                    .arg(VELANTORIS_VERSION_PATCH).arg(VELANTORIS_BUILD_NUMBER);
        QCOMPARE(Velantoris::App::VersionText(), version);
        QCOMPARE(MW()->windowTitle(), QStringLiteral("Velantoris  ") + version);
        QCOMPARE(App()->PrefVersion, 8);
    }

    void defaultsOfAFirstStart()
    {
        QCOMPARE(App()->Orientation, 2);
        QCOMPARE(App()->Longueur, 135.0);
        QCOMPARE(App()->DefaultLength, 135.0);
        QCOMPARE(App()->Unit, 0);
        QCOMPARE(App()->Scale, 135.0 / 500.0);
        QCOMPARE(DivivMabo::TailleDuTexte, 72);
        QCOMPARE(DivivMabo::LangageIndex, -1);
        QCOMPARE(DivivMabo::SoundVolume, 0.5);
        QCOMPARE(DivivMabo::CurrentFileName, QStringLiteral("Sans_Titre.txt"));
        QVERIFY(!DivivMabo::CurrentFolderItem);
        QVERIFY(DivivMabo::InitialDirectory);
        QCOMPARE(QDir::cleanPath(DivivMabo::InitialDirectory->path()),
                 QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
        QVERIFY(!App()->SomeThingHasChanged);
        QCOMPARE(MW()->TA()->font().pointSize(), 72);
        // No voice chosen, nothing greeted.
        QCOMPARE(MW()->LBVoice()->ListIndex(), -1);
        QVERIFY(MW()->LangueID.isEmpty());
    }

    void menusAfterStartUp()
    {
        QVERIFY(!MenuTools()->isVisible());
        QVERIFY(!MenuShowHideTools()->isVisible());
        QVERIFY(!MenuSave()->isVisible());
        // The new document is empty: Save As and both pictures are hidden.
        QVERIFY(!MenuSaveAs()->isVisible());
        QVERIFY(!MW()->CnvsLire()->isVisible());
        QVERIFY(!MW()->CnvsStop()->isVisible());
    }

    // The pictures decoded ahead of the windows are the bundle's own, and the windows carry
    // the icon.
    void picturesDecodedAheadAreTheBundlesOwn()
    {
        const QDir resources(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources"));
        const QImage dog = ADog()->toImage();
        const QImage icon = IconeVelantoris128x128()->toImage();
        QVERIFY(!dog.isNull() && !icon.isNull());
        QCOMPARE(dog, QImage(resources.filePath(QStringLiteral("A Dog.jpg"))).convertToFormat(dog.format()));
        QCOMPARE(icon, QImage(resources.filePath(QStringLiteral("IconeVelantoris128x128.jpg"))).convertToFormat(icon.format()));
        QCOMPARE(MW()->windowIcon().pixmap(QSize(128, 128)).toImage().convertToFormat(icon.format()), icon);
    }

    void windowFillsTheAvailableArea()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect g = MW()->geometry();
        QCOMPARE(g.top(), area.top() + 20);
        // The platform keeps the window's frame on the screen: a window placed at the
        // screen's left edge moves right by its frame once the splash window shows.
        QVERIFY2(g.left() >= area.left() && g.left() <= area.left() + (g.left() - MW()->frameGeometry().left()),
                 qPrintable(QString::number(g.left())));
        QCOMPARE(g.width(), area.width());
        QCOMPARE(g.height(), area.height() - 20);
    }

    void pageSetupAndPrintShowTheirDialog_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("handled");
        QTest::newRow("page setup") << "FilePrtOptions" << false;
        QTest::newRow("print") << "MenuPrint" << true;
    }
    void pageSetupAndPrintShowTheirDialog()
    {
        QFETCH(QString, handler);
        QFETCH(bool, handled);
        boxes.clear();
        Velantoris::App *app = App();
        bool result = !handled;
        if (handler == "FilePrtOptions") {
            int setups = 0;
            PageSetupDialogSeam::setResponder([&setups](QPrinter &) { ++setups; return true; });
            result = app->_FilePrtOptions_Action();
            PageSetupDialogSeam::setResponder({});
            // The work is done before the handler says it was not handled.
            QCOMPARE(setups, 1);
        } else if (handler == "MenuPrint") {
            int prints = 0;
            PrintDialogSeam::setResponder([&prints](QPrinter &) { ++prints; return false; });
            result = app->_MenuPrint_Action();
            PrintDialogSeam::setResponder({});
            QCOMPARE(prints, 1);
        }
        QCOMPARE(result, handled);
    }

    void helpSaysThereIsNoHelp()
    {
        boxes.clear();
        MainMenuBar()->findItem("AideHelp")->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, DivivBasic::StrNoHelp);
        QCOMPARE(boxes.boxes.first().style, int(MessageBoxSeam::IconNote));
        QVERIFY(boxes.boxes.first().title.isEmpty());
    }

    // A menu command whose own handler fails: the Help item's box cannot be shown. The user
    // sees StrVeryBadError once, and the application goes on: the command works again.
    void failingHandlerShowsTheMessageOnceAndGoesOn()
    {
        int failures = 0;
        const auto restore = qScopeGuard([this] { boxes.install(); });
        MessageBoxSeam::setBoxResponder([this, &failures](const MessageBoxSeam::BoxRequest &r) {
            if (r.text == DivivBasic::StrNoHelp && failures++ == 0)
                throw NilObjectException(QStringLiteral("no window for the box"));
            boxes.boxes.append(r);
            return int(MessageBoxSeam::Ok);
        });
        boxes.clear();
        MainMenuBar()->findItem("AideHelp")->trigger();
        QCOMPARE(failures, 1);
        QCOMPARE(boxes.boxTexts(), QStringList{DivivBasic::StrVeryBadError});
        MainMenuBar()->findItem("AideHelp")->trigger();
        QCOMPARE(boxes.boxTexts(), (QStringList{DivivBasic::StrVeryBadError, DivivBasic::StrNoHelp}));
    }

    // The net under every event handler that no guard wraps.
    void failingEventReachesTheGuard()
    {
        FailingReceiver receiver;
        boxes.clear();
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(boxes.boxTexts(), QStringList{DivivBasic::StrVeryBadError});
    }

    void editingItemsActOnTheFocusedText()
    {
        QPlainTextEdit *ta = MW()->TA();
        ta->setPlainText(QStringLiteral("one two"));
        ta->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ta));
        MainMenuBar()->findItem("EditSelectAll")->trigger();
        MainMenuBar()->findItem("EditCut")->trigger();
        QCOMPARE(ta->toPlainText(), QString());
        MainMenuBar()->findItem("EditPaste")->trigger();
        MainMenuBar()->findItem("EditPaste")->trigger();
        QCOMPARE(ta->toPlainText(), QStringLiteral("one twoone two"));
        MainMenuBar()->findItem("EditUndo")->trigger();
        QCOMPARE(ta->toPlainText(), QStringLiteral("one two"));
        MainMenuBar()->findItem("EditSelectAll")->trigger();
        MainMenuBar()->findItem("EditCopy")->trigger();
        MainMenuBar()->findItem("EditEffacer")->trigger();
        QCOMPARE(ta->toPlainText(), QString());
        MainMenuBar()->findItem("EditPaste")->trigger();
        QCOMPARE(ta->toPlainText(), QStringLiteral("one two"));
        // With the focus on something that edits no text, the items do nothing.
        MW()->LBVoice()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(MW()->LBVoice()));
        MainMenuBar()->findItem("EditCut")->trigger();
        MainMenuBar()->findItem("EditUndo")->trigger();
        QCOMPARE(ta->toPlainText(), QStringLiteral("one two"));
    }
};

VELANTORIS_APP_TEST_MAIN(AppTest)
#include "AppTest.moc"
