#pragma once
// The boundary between the application and the appcast update framework, a shared library
// loaded at run time from "Sparkle.framework/libSparkle.so" beside the executable. Both sides
// are built from this tree by the same compiler against the same Qt, so the boundary is plain
// C++ with Qt value types; only the factory is looked up by its unmangled name.
//
// The framework reads its feed address, the update public key and the application's version
// from the bundle's info file (an INI file the build writes beside the executable, as a
// bundle's Info would): the application gives the updater no address of its own.
//
// Every call into the framework is made on the GUI thread and returns at once; every
// listener call comes back on the GUI thread, one at a time, after the call that caused it
// has returned.
#include <QList>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace UpdaterPlugin {

// One <item> of the appcast.
struct AppcastItem {
    QString title;
    QString versionString;        // sparkle:version, what versions are compared on
    QString displayVersionString; // sparkle:shortVersionString, or versionString when absent
    QString signature;            // the enclosure's base64 Ed25519 signature (sparkle:edSignature)
    QString fileURL;              // the enclosure's url
    qint64 contentLength = 0;     // the enclosure's length in bytes
    QString mimeType;             // the enclosure's type
    QString releaseNotesURL;      // sparkle:releaseNotesLink
    QString minimumSystemVersion; // sparkle:minimumSystemVersion
};

struct Appcast {
    QList<AppcastItem> items;
};

// What the framework reports. Implemented by the application's updater.
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void didFinishLoadingAppcast(const Appcast &appcast) = 0;
    virtual void didFindValidUpdate(const AppcastItem &item) = 0;
    virtual void updaterDidNotFindUpdate() = 0;
    virtual void willInstallUpdate(const AppcastItem &item) = 0;
};

// One updater. checkForUpdates shows the framework's own windows (checking, update available
// with its release notes, up to date, error, download progress); checkForUpdateInformation
// shows nothing and reports through the listener only. A check asked for while another runs
// is ignored.
class Updater
{
public:
    virtual ~Updater() = default;
    virtual void checkForUpdates() = 0;
    virtual void checkForUpdateInformation() = 0;
    // For a process that ends with its windows past reaching (the display gone): ends the
    // transfer and the work on a downloaded update as a Cancel would, leaving nothing of the
    // update behind; touches no window and reports nothing. The one call that waits, and
    // only for an update being saved into the Downloads folder to stop (at its next block,
    // two seconds at most); a signature check under way is left to end by itself, its
    // verdict dropped, in the framework's code, which stays loaded until the process ends.
    virtual void abandonWork() = 0;
};

// How the framework finds the bundle: the info file's absolute path. The listener outlives
// the updater. Failures to read the info file are reported as an error of the first check,
// never as a null updater.
struct HostInfo {
    QString infoFilePath;
};

} // namespace UpdaterPlugin

// The factory the application resolves with QLibrary::resolve(UPDATER_PLUGIN_FACTORY).
// The caller owns the result.
#define UPDATER_PLUGIN_FACTORY "velantorisCreateUpdater"
using UpdaterPluginFactory = UpdaterPlugin::Updater *(*)(const UpdaterPlugin::HostInfo &host,
                                                          UpdaterPlugin::Listener *listener);
