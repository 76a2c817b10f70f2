#include "platform/SUUpdaterMBS.h"

#include "platform/GuardedApplication.h"
#include "platform/NSExceptionMBS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>
#include <thread>

namespace {
// The framework stays loaded for the life of the process: updaters and their windows
// live in its code.
UpdaterPluginFactory theFactory = nullptr;
QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}

QString libraryPath(const FolderItem &framework)
{
    return QDir(framework.path()).absoluteFilePath(QStringLiteral("libSparkle.so"));
}
} // namespace

void SUUpdaterMBS::PreloadFramework(const FolderItem &framework)
{
    const QString path = libraryPath(framework);
    if (theFactory || !QFileInfo(path).isFile())
        return;
    // The loader's own lock orders this with LoadFramework's load, which then finds the
    // library loaded and bound. The same flags as that load, so that it has nothing to
    // redo; the reference taken here keeps the library for the life of the process, as
    // a loaded framework is kept anyway.
    std::thread([file = QFile::encodeName(path)] { dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL); }).detach();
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
