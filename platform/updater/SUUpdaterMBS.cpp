#include "platform/updater/SUUpdaterMBS.h"

#include "platform/system/GuardedApplication.h"
#include "platform/system/NSExceptionMBS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <future>

namespace {
// The framework stays loaded for the life of the process: updaters and their windows live
// in its code, and so does a signature check that nobody waits for. The process ends
// without the exit-time clean-up that would unload it (platform/system/ProcessEnd.h).
UpdaterPluginFactory theFactory = nullptr;
QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}

// The framework's library as a thread of its own loaded it ahead of LoadFramework.
struct Preloaded {
    QString path;
    void *handle = nullptr;
    UpdaterPluginFactory factory = nullptr;
    QString error;
};
std::future<Preloaded> &preloading()
{
    static std::future<Preloaded> loading;
    return loading;
}

QString libraryPath(const FolderItem &framework)
{
    return QDir(framework.path()).absoluteFilePath(QStringLiteral("libSparkle.so"));
}
} // namespace

void SUUpdaterMBS::PreloadFramework(const FolderItem &framework)
{
    const QString path = libraryPath(framework);
    if (theFactory || preloading().valid() || !QFileInfo(path).isFile())
        return;
    preloading() = std::async(std::launch::async, [path] {
        Preloaded loaded;
        loaded.path = path;
        loaded.handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded.handle) {
            loaded.error = QString::fromLocal8Bit(dlerror());
            return loaded;
        }
        loaded.factory = reinterpret_cast<UpdaterPluginFactory>(dlsym(loaded.handle, UPDATER_PLUGIN_FACTORY));
        if (!loaded.factory) {
            dlclose(loaded.handle);
            loaded.handle = nullptr;
        }
        return loaded;
    });
}

bool SUUpdaterMBS::LoadFramework(const FolderItem &framework)
{
    if (theFactory)
        return true;
    if (!framework.isDirectory())
        return false;
    // That file and no other: QLibrary would otherwise try other names and folders.
    const QString path = libraryPath(framework);
    if (!QFileInfo(path).isFile())
        return false;
    // What the early load found, when it was of this file: any further call into the
    // loader here would wait for whatever another thread is loading meanwhile.
    if (preloading().valid()) {
        const Preloaded loaded = preloading().get();
        if (loaded.path == path) {
            if (!loaded.error.isEmpty())
                qWarning("update framework: Cannot load library %s: (%s)", qPrintable(path), qPrintable(loaded.error));
            theFactory = loaded.factory;
            return theFactory != nullptr;
        }
        if (loaded.handle)
            dlclose(loaded.handle);
    }
    auto *library = new QLibrary(path);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        qWarning("update framework: %s", qPrintable(library->errorString()));
        delete library;
        return false;
    }
    theFactory = reinterpret_cast<UpdaterPluginFactory>(library->resolve(UPDATER_PLUGIN_FACTORY));
    if (!theFactory) {
        library->unload();
        delete library;
        return false;
    }
    return true;
}

SUUpdaterMBS::SUUpdaterMBS()
{
    if (!theFactory)
        throw NSExceptionMBS(QStringLiteral("The update framework is not loaded."));
    m_updater.reset(theFactory(UpdaterPlugin::HostInfo{InfoFilePath()}, this));
    if (!m_updater)
        throw NSExceptionMBS(QStringLiteral("The update framework gave no updater."));
}

// The updater goes before this object stops listening.
SUUpdaterMBS::~SUUpdaterMBS() { m_updater.reset(); }

void SUUpdaterMBS::checkForUpdates() { m_updater->checkForUpdates(); }
void SUUpdaterMBS::checkForUpdateInformation() { m_updater->checkForUpdateInformation(); }
void SUUpdaterMBS::abandonWork() { m_updater->abandonWork(); }

FolderItem SUUpdaterMBS::ExecutableFolder()
{
    const QString &o = executableFolderOverride();
    return FolderItem(o.isEmpty() ? QCoreApplication::applicationDirPath() : o);
}

QString SUUpdaterMBS::InfoFilePath()
{
    return QDir(ExecutableFolder().path()).absoluteFilePath(QStringLiteral("Velantoris.info"));
}

void SUUpdaterMBS::setExecutableFolderForTesting(const QString &folder) { executableFolderOverride() = folder; }

void SUUpdaterMBS::didFinishLoadingAppcast(const UpdaterPlugin::Appcast &appcast)
{
    Guard::call([&] { Event_didFinishLoadingAppcast(SUAppcastMBS(appcast)); });
}

void SUUpdaterMBS::didFindValidUpdate(const UpdaterPlugin::AppcastItem &item)
{
    Guard::call([&] { Event_didFindValidUpdate(SUAppcastItemMBS(item)); });
}

void SUUpdaterMBS::updaterDidNotFindUpdate()
{
    Guard::call([&] { Event_updaterDidNotFindUpdate(); });
}

void SUUpdaterMBS::willInstallUpdate(const UpdaterPlugin::AppcastItem &item)
{
    Guard::call([&] { Event_willInstallUpdate(SUAppcastItemMBS(item)); });
}
