#pragma once
// The application's side of the update framework: loading the framework's library from the
// folder "Sparkle.framework", and one updater whose events arrive as virtual handlers.
//
// The framework finds the feed address and the update key in the bundle's info file,
// "Velantoris.info" beside the executable; the application passes it nothing else.
#include "platform/files/FolderItem.h"
#include "platform/sparkle/UpdaterPlugin.h"
#include "platform/updater/SUAppcastItemMBS.h"

#include <QObject>
#include <memory>

class SUUpdaterMBS : public QObject, public UpdaterPlugin::Listener {
    Q_OBJECT
public:
    // Loads "libSparkle.so" from the framework folder, by its absolute path. True when the
    // framework is loaded and updaters can be created (also when an earlier call loaded
    // it); false when the folder, the library or its entry point is missing.
    static bool LoadFramework(const FolderItem &framework);
    // Starts loading the framework's library, and the libraries it needs, on a thread of
    // its own; a later LoadFramework of the same folder takes that load's outcome (waiting
    // for it if need be). Reports nothing: LoadFramework alone decides and says it.
    static void PreloadFramework(const FolderItem &framework);

    // A new updater of the loaded framework, reporting to this object's handlers.
    // NSExceptionMBS when no framework is loaded.
    SUUpdaterMBS();
    ~SUUpdaterMBS() override;

    // A check the user sees: the framework shows its own windows for it.
    void checkForUpdates();
    // A check that reports through the handlers only.
    void checkForUpdateInformation();
    // For an end of the process without the display: the transfer and the work on a
    // downloaded update stopped, nothing of the update left, no window touched.
    void abandonWork();

    // The folder that holds the executable, where the framework folder and the info file are.
    static FolderItem ExecutableFolder();
    static QString InfoFilePath();

    // Tests only: a folder of the test's own in place of the executable's (an empty text
    // restores it), so that a test chooses the framework folder and the info file.
    static void setExecutableFolderForTesting(const QString &folder);

protected:
    virtual void Event_didFindValidUpdate(const SUAppcastItemMBS &) {}
    virtual void Event_didFinishLoadingAppcast(const SUAppcastMBS &) {}
    virtual void Event_updaterDidNotFindUpdate() {}
    virtual void Event_willInstallUpdate(const SUAppcastItemMBS &) {}

public:
    // What the framework calls; each runs its handler under the application's guard.
    void didFinishLoadingAppcast(const UpdaterPlugin::Appcast &appcast) override;
    void didFindValidUpdate(const UpdaterPlugin::AppcastItem &item) override;
    void updaterDidNotFindUpdate() override;
    void willInstallUpdate(const UpdaterPlugin::AppcastItem &item) override;

private:
    std::unique_ptr<UpdaterPlugin::Updater> m_updater;
};
