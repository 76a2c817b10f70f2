#pragma once
// The update framework's updater: reads the bundle's information, fetches and reads the
// appcast, reports to the listener, and, when asked to install, downloads the enclosure
// into the user's cache, checks its length and Ed25519 signature, and only then hands it to
// the user in the Downloads folder. Nothing downloaded is ever opened or run.
//
// Everything runs on the GUI thread through Qt's asynchronous network access; the listener
// is called from the event loop, never from inside a call into the updater.
#include "platform/sparkle/BoundedFetch.h"
#include "platform/sparkle/BundleInfo.h"
#include "platform/sparkle/UpdaterPlugin.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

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

    SparkleUpdater(const UpdaterPlugin::HostInfo &host, UpdaterPlugin::Listener *listener);
    ~SparkleUpdater() override;

    void checkForUpdates() override;
    void checkForUpdateInformation() override;

private:
    void startCheck(bool interactive);
    void appcastFetched(bool ok, const QString &error);
    void offerUpdate(const UpdaterPlugin::AppcastItem &item);
    void install(const UpdaterPlugin::AppcastItem &item);
    void updateDownloaded(const UpdaterPlugin::AppcastItem &item, bool ok, const QString &error);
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
};

} // namespace SparkleFramework
