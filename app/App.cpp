#include "app/App.h"

#include "app/MainMenuBar.h"
#include "localisation/AboutDlg.h"
#include "localisation/DivivBasic.h"
#include "localisation/WTextSize.h"
#include "platform/system/Exceptions.h"
#include "platform/system/NestedWait.h"
#include "platform/system/ProcessEnd.h"
#include "platform/sound/SoundVolume.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/print/PrintServerSnapshot.h"
#include "update/SparkleModule.h"
#include "update/TSUUpdater.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QThread>
#include <algorithm>
#include <utility>

Velantoris::App *App()
{
    return qobject_cast<Velantoris::App *>(QCoreApplication::instance());
}

namespace Velantoris {

App::App(int &argc, char **argv)
    : GuardedApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Velantoris"));
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(MajorVersion()).arg(MinorVersion()).arg(BugVersion()));
    // Once a quit is under way the windows go at once: what the application still waits for
    // as it ends (a print server's query, the update framework's file work) is waited for
    // with nothing of it left on the screen.
    connect(this, &QCoreApplication::aboutToQuit, this, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
    });
    ProcessEnd::setLibraryExitSteps(&App::EndWithoutDisplay);
}

App::~App()
{
    ProcessEnd::setLibraryExitSteps(nullptr);
    // The updater's windows must go while the application object is still whole.
    delete SparkleModule::Sparkle.data();
    // A document just printed may still be on its way to the print server: it is given a
    // moment, with the windows gone already.
    PrintServerSnapshot::waitForJobs(QDeadlineTimer(3000));
}

void App::EndWithoutDisplay()
{
    // The updater belongs to the window's thread; a library that ends the process from
    // another leaves it as it is.
    const App *app = ::App();
    if (app && QThread::currentThread() == app->thread() && SparkleModule::Sparkle)
        SparkleModule::Sparkle->abandonWork();
    FinishSettingSoundVolume();
    PrintServerSnapshot::waitForJobs(QDeadlineTimer(3000));
}

int App::MajorVersion() { return VELANTORIS_VERSION_MAJOR; }
int App::MinorVersion() { return VELANTORIS_VERSION_MINOR; }
int App::BugVersion() { return VELANTORIS_VERSION_PATCH; }
int App::NonReleaseVersion() { return VELANTORIS_BUILD_NUMBER; }

QString App::VersionText()
{
    return QStringLiteral("Version %1.%2.%3 (Build %4)")
        .arg(MajorVersion()).arg(MinorVersion()).arg(BugVersion()).arg(NonReleaseVersion());
}

QString App::TitleText()
{
    return QStringLiteral("Velantoris  ") + VersionText();
}

void App::Constructor() {}

void App::UpdateMenus() {}

bool App::Event_UnhandledException(std::exception_ptr)
{
    // A failure inside the box's own event loop must not stack a second box on the first.
    if (m_showingUnhandled)
        return true;
    m_showingUnhandled = true;
    MessageBoxSeam::MsgBox(DivivBasic::StrVeryBadError);
    m_showingUnhandled = false;
    return true;
}

void App::RequestQuit(int exitCode)
{
    m_quitAsked = true;
    // Queued, so that the handler that asks finishes first. The framework's exit ends every
    // loop running at that moment: the main loop with any loop run inside it.
    QMetaObject::invokeMethod(
        this,
        [this, exitCode] {
            if (m_quitHeld)
                m_heldQuit = exitCode;
            else
                QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
}

void App::HoldQuitUntilMainLoop()
{
    m_quitHeld = true;
}

int App::RunMainLoop()
{
    m_quitHeld = false;
    if (m_heldQuit)
        RequestQuit(*std::exchange(m_heldQuit, std::nullopt));
    return exec();
}

bool App::QuitAsked() const
{
    return m_quitAsked || m_closePutOff;
}

void App::QuitRequested()
{
    if (PutOffClose())
        return;
    if (!Event_CancelClose())
        RequestQuit(0);
}

bool App::PutOffClose()
{
    if (m_closePutOff)
        return true; // asked again before the first one ran: one close handling, one question
    if (!NestedWait::running())
        return false;
    m_closePutOff = true;
    m_putOffLoopLevel = std::max(1, NestedWait::outerLoopLevel());
    // Whatever the command waits for is no longer wanted: it ends now, saying nothing (see
    // QuitAsked), and the close handling follows at once.
    NestedWait::abandon();
    watchForTheCommandsEnd();
    return true;
}

void App::watchForTheCommandsEnd()
{
    // The command has ended once the loop that ran it (the main loop, or the start-up's
    // first loop after a wait in the start-up) is about to wait for the next event, with no
    // wait running: every loop of the command (its wait, its message box, its dialog) gone.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    m_commandsEndWatch = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (NestedWait::running() || QThread::currentThread()->loopLevel() > m_putOffLoopLevel)
            return;
        disconnect(m_commandsEndWatch);
        QMetaObject::invokeMethod(this, &App::runPutOffClose, Qt::QueuedConnection);
    });
}

void App::runPutOffClose()
{
    // A command that waits may have started in between.
    if (NestedWait::running()) {
        watchForTheCommandsEnd();
        return;
    }
    m_closePutOff = false;
    // The save question may be cancelled: the application then waits for servers again.
    NestedWait::resume();
    Guard::call([this] { QuitRequested(); });
}

bool App::Event_CancelClose()
{
    return DoClose();
}

void App::DoHelp()
{
    MessageBoxSeam::MsgBox(DivivBasic::StrNoHelp, MessageBoxSeam::IconNote, QString());
}

bool App::_AidePreferences_Action() { DoPrefs(); return false; }
bool App::_AideApropos_Action() { ::AboutDlg()->exec(); return true; }
bool App::_FilePrtOptions_Action() { PrinterSetUp(); return false; }
bool App::_AideHelp_Action() { DoHelp(); return true; }
bool App::_MenuShowHideTools_Action() { return false; }
bool App::_MenuCheckUpdate_Action() { SparkleModule::VerifieMiseAJour(); return true; }
bool App::_MenuPrint_Action() { DoPrint(); return true; }
bool App::_MenuTextSize_Action() { ::WTextSize()->exec(); return true; }

void App::BindMenuHandlers()
{
    Velantoris::MainMenuBar *bar = notNil(MenuBar.data(), "no menu bar");
    using Handler = bool (App::*)();
    const std::pair<const char *, Handler> handlers[] = {
        {"AidePreferences", &App::_AidePreferences_Action},
        {"AideApropos", &App::_AideApropos_Action},
        {"FilePrtOptions", &App::_FilePrtOptions_Action},
        {"AideHelp", &App::_AideHelp_Action},
        {"MenuShowHideTools", &App::_MenuShowHideTools_Action},
        {"MenuCheckUpdate", &App::_MenuCheckUpdate_Action},
        {"MenuOpen", &App::_MenuOpen_Action},
        {"MenuSave", &App::_MenuSave_Action},
        {"MenuPrint", &App::_MenuPrint_Action},
        {"MenuTextSize", &App::_MenuTextSize_Action},
        {"MenuSaveAs", &App::_MenuSaveAs_Action},
    };
    for (const auto &[name, handler] : handlers) {
        QAction *item = notNil(bar->findItem(QString::fromLatin1(name)));
        connect(item, &QAction::triggered, this, Guard::wrap([this, handler](bool) { (this->*handler)(); }));
    }

    // What the framework does for the editing items and the quit item: act on the focused
    // text, and run the close handling with its save question.
    const std::pair<const char *, const char *> editing[] = {
        {"EditUndo", "undo"}, {"EditCut", "cut"}, {"EditCopy", "copy"},
        {"EditPaste", "paste"}, {"EditSelectAll", "selectAll"},
    };
    for (const auto &[name, slot] : editing) {
        QAction *item = notNil(bar->findItem(QString::fromLatin1(name)));
        connect(item, &QAction::triggered, this, [slot = slot](bool) {
            // The text that has the keyboard focus; the menu bar itself may hold it while
            // the user walks the menus with the keyboard, and it edits nothing.
            QWidget *focus = QApplication::focusWidget();
            if (focus && focus->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
                QMetaObject::invokeMethod(focus, slot);
        });
    }
    connect(notNil(bar->findItem(QStringLiteral("EditEffacer"))), &QAction::triggered, this, [](bool) {
        QWidget *focus = QApplication::focusWidget();
        if (auto *edit = qobject_cast<QPlainTextEdit *>(focus))
            edit->textCursor().removeSelectedText();
        else if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->del();
    });
    connect(notNil(bar->findItem(QStringLiteral("FileQuit"))), &QAction::triggered, this,
            Guard::wrap([this](bool) { QuitRequested(); }));
}

} // namespace Velantoris
