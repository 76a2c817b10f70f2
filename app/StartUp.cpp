#include "app/StartUp.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/files/FolderItem.h"
#include "platform/system/FontConfigWarmUp.h"
#include "update/SparkleModule.h"

#include <QIcon>
#include <cstdio>
#include <exception>

#include "app/BundleResources.h"

namespace Velantoris {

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

int Main(int argc, char **argv)
{
    FolderItem::FailWritesPastSizeLimit();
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

} // namespace Velantoris
