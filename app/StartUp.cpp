#include "app/StartUp.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/system/FontConfigWarmUp.h"
#include "platform/system/ProcessEnd.h"
#include "update/SparkleModule.h"

#include <QIcon>
#include <csignal>
#include <cstdio>
#include <exception>

#include "app/BundleResources.h"

namespace Velantoris {

namespace {
// What holds for the whole process, set before anything else runs: a write past the
// process's file-size limit fails (EFBIG, as on a full disk) and is reported, where the
// signal would end the process, even in a library's set-up before any window.
void SetProcessPolicies()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
} // namespace

void StartAhead()
{
    // After the application object: the engine's worker thread is a Qt thread, and Qt takes
    // the first thread that makes a Qt object for the main one.
    EspeakEngine::startMaking();
    PrepareStartUpPictures();
}

void StartUpRoutine(App &app)
{
    MyFiles::MyBinFiles();
    MyTextFiles::Text();
    app.Constructor();
    app.MenuBar = ::MainMenuBar();
    app.BindMenuHandlers();
    // The update framework's library is read in while the main window is made; not
    // sooner, as the loader lets one library load at a time and the menu bar loads some.
    SparkleModule::PreloadSparkle();
    if (const QPixmap *icon = IconeVelantoris128x128())
        QApplication::setWindowIcon(QIcon(*icon));
    ::MW();
}

namespace {
int RunApplication(int argc, char **argv)
{
    try {
        FontConfigWarmUp fonts;
        EspeakEngine::loadLibraryAhead();
        App app(argc, argv);
        app.HoldQuitUntilMainLoop();
        StartAhead();
        fonts.wait();
        StartUpRoutine(app);
        Guard::call([&app] { app.Event_Open(); });
        return app.RunMainLoop();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Velantoris: unhandled exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Velantoris: unhandled exception\n");
    }
    return 1;
}
} // namespace

int Main(int argc, char **argv)
{
    SetProcessPolicies();
    // The application is gone; a question to the print server, or a thread's own clean-up,
    // may still be under way inside a library.
    return ProcessEnd::endProcess(RunApplication(argc, argv));
}

} // namespace Velantoris
