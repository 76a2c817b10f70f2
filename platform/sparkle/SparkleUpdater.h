#pragma once
// The update framework's updater: reads the bundle's information, fetches and reads the
// appcast, reports to the listener, and, when asked to install, downloads the enclosure
// into the user's cache, checks its length and Ed25519 signature, and only then hands it to
// the user in the Downloads folder. Nothing downloaded is ever opened or run.
//
// The network work runs on the GUI thread through Qt's asynchronous network access; the
// file work on a downloaded update (its signature check over the whole file, its copy to
// another file system) runs on a thread of its own, so that the window keeps answering and
// Cancel works throughout. A cancel, or the updater's end, waits for no check: the check
// only reads, and its verdict is dropped with the download. A landing writes into the
// Downloads folder: it stops at its next block and takes back what it wrote, and the
// updater's end waits for that, at most LandingStopMs. The listener is called from the
// event loop, never from inside a call into the updater.
#include "platform/sparkle/BoundedFetch.h"
#include "platform/sparkle/BundleInfo.h"
#include "platform/sparkle/UpdateFileLanding.h"
#include "platform/sparkle/UpdaterPlugin.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QTemporaryFile;

namespace SparkleFramework {

class BoundedFetch;
class UpdateAlert;

class SparkleUpdater : public QObject, public UpdaterPlugin::Updater
{
    Q_OBJECT
public:
    // Hard limits of what the framework reads.
    static constexpr qint64 MaxAppcastBytes = 1024 * 1024;
    static constexpr qint64 MaxReleaseNotesBytes = 1024 * 1024;
    static constexpr qint64 MaxUpdateBytes = qint64(1024) * 1024 * 1024;
    static constexpr int DownloadTotalTimeoutMs = 60 * 60 * 1000;
    // A cancelled landing stops at its next MiB written; a stalled disk may hold it longer,
    // the end of the process not.
    static constexpr int LandingStopMs = 2000;

    SparkleUpdater(const UpdaterPlugin::HostInfo &host, UpdaterPlugin::Listener *listener);
    ~SparkleUpdater() override;

    void checkForUpdates() override;
    void checkForUpdateInformation() override;
    void abandonWork() override;

private:
    void startCheck(bool interactive);
    void appcastFetched(bool ok, const QString &error);
    void offerUpdate(const UpdaterPlugin::AppcastItem &item);
    void install(const UpdaterPlugin::AppcastItem &item);
    void updateDownloaded(const UpdaterPlugin::AppcastItem &item, bool ok, const QString &error);
    void signatureChecked(const UpdaterPlugin::AppcastItem &item, bool valid);
    void updateLanded(const UpdaterPlugin::AppcastItem &item, const Landing &landing);
    bool runOffThread(std::function<void()> work, std::function<void()> done, bool writes);
    void fileWorkEnded(quint64 step, const std::function<void()> &done);
    void cancelFileWork();
    void discardDownload();
    void closeWindow();
    void showWindow(QDialog *window);
    void showError(const QString &message, const QString &heading = {});
    void showInstallError(const QString &message);
    BoundedFetch::Limits limits(qint64 maxBytes) const;
    bool busy() const;

    UpdaterPlugin::HostInfo m_host;
    UpdaterPlugin::Listener *m_listener;
    BundleInfo m_bundle;
    QNetworkAccessManager m_network;
    bool m_interactive = false;
    QPointer<BoundedFetch> m_fetch;       // the appcast or the update being fetched
    QPointer<QDialog> m_window;           // the framework's window on screen
    std::unique_ptr<QTemporaryFile> m_download;
    // The file work under way: a result whose step is no longer current was cancelled.
    bool m_fileWork = false;
    quint64 m_fileStep = 0;
    std::shared_ptr<LandingControl> m_landing;
    struct FileThreads;
    std::shared_ptr<FileThreads> m_threads;
};

} // namespace SparkleFramework
