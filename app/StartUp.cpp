#include "app/StartUp.h"

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/MW.h"
#include "app/MainMenuBar.h"

#include <QIcon>
#include <cstdio>
#include <exception>

#include "app/BundleResources.h"

namespace Velantoris {

void StartUpRoutine(App &app)
{
    MyFiles::MyBinFiles();
    MyTextFiles::Text();
    app.Constructor();
    app.MenuBar = ::MainMenuBar();
    app.BindMenuHandlers();
    ::MW();
}

int Main(int argc, char **argv)
{
    try {
        App app(argc, argv);
        if (const QPixmap *icon = IconeVelantoris128x128())
            QApplication::setWindowIcon(QIcon(*icon));
        StartUpRoutine(app);
        Guard::call([&app] { app.Event_Open(); });
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Velantoris: unhandled exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Velantoris: unhandled exception\n");
    }
    return 1;
}

} // namespace Velantoris
