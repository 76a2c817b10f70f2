/*
 * Drives one update at a time through a chain of Qt callbacks: startCheck fetches the appcast,
 * appcastFetched parses it and reports to the listener, offerUpdate shows the alert, and install
 * downloads the enclosure into a temporary file. updateDownloaded checks the file's length and
 * checks its signature on another thread, and signatureChecked hands the file to landInFolder on a
 * further thread before updateLanded reports. busy() gates the entry points, since m_fetch and
 * m_fileWork mark the one transfer or file job under way. Thread results return through
 * FileThreads and are dropped once m_fileStep has moved on, which is how cancelling works.
 */
#include "SparkleUpdater.h"

#include "AppcastParser.h"
#include "BoundedFetch.h"
#include "Ed25519Verifier.h"
#include "UpdateFileLanding.h"
#include "UpdateWindows.h"
#include "UrlPolicy.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// showError logs every message here, whether or not a window follows.
Q_LOGGING_CATEGORY(lcUpdateFramework, "velantoris.update.framework")

namespace SparkleFramework {

namespace {

// Stands in when the host gives no listener, so that no report needs a test.
class SilentListener : public UpdaterPlugin::Listener
{
public:
    void didFinishLoadingAppcast(const UpdaterPlugin::Appcast &) override {}
    void didFindValidUpdate(const UpdaterPlugin::AppcastItem &) override {}
    void updaterDidNotFindUpdate() override {}
    void willInstallUpdate(const UpdaterPlugin::AppcastItem &) override {}
};

// Shared by every updater built without a listener; it holds no state.
SilentListener silentListener;

// Decides the html flag handed to setReleaseNotes: a content type such as "text/html;
// charset=utf-8" matches, as does "notes.HTM", since the path is lowercased first.
bool looksLikeHtml(const BoundedFetch &fetch)
{
    const QString path = fetch.url().path().toLower();
    return fetch.contentType().contains(QLatin1String("html"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".html")) || path.endsWith(QLatin1String(".htm"));
}

// Falls back to the home folder when Qt reports no Downloads location (an empty string).
QString downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

// Between the updater and the threads of its file work, which may outlive it: the updater
// clears `receiver` as it goes, under the lock, so that no thread posts to an updater that
// is gone; `writing` counts the landings under way, which the updater's end waits for.
struct SparkleUpdater::FileThreads {
    std::mutex mutex;
    std::condition_variable landed;
    // Read by each worker thread under mutex before posting; null from the updater's destructor
    // on.
    SparkleUpdater *receiver = nullptr;
    // Raised before a landing thread starts and lowered when its work returns; abandonWork waits
    // for zero.
    int writing = 0;
};

// The shared FileThreads lives on while any detached thread holds a copy; receiver is set here and
// cleared only in the destructor.
SparkleUpdater::SparkleUpdater(const UpdaterPlugin::HostInfo &host, UpdaterPlugin::Listener *listener)
    : m_host(host), m_listener(listener ? listener : &silentListener), m_threads(std::make_shared<FileThreads>())
{
    m_threads->receiver = this;
}

SparkleUpdater::~SparkleUpdater()
{
    // The transfer and the windows go first: none may report into a half-destroyed updater.
    delete m_fetch.data();
    // With no transfer or window, these QPointers hold null and the deletes do nothing.
    delete m_window.data();
    // Cancels the file work and waits up to LandingStopMs for a landing to take back what it
    // wrote.
    abandonWork();
    // Cleared under the lock, so a thread finishing after this point posts nothing to the
    // destroyed updater.
    const std::lock_guard lock(m_threads->mutex);
    m_threads->receiver = nullptr;
}

void SparkleUpdater::abandonWork()
{
    // The QPointer turns null once the fetch is deleted, so busy() no longer counts it.
    delete m_fetch.data();
    cancelFileWork();
    // A check is not waited for: it only reads, and goes on in the framework's code and the
    // crypto library, which stay loaded until the process ends. A landing stops at its next
    // block, its copy removed, which is waited for: a copy must not stay half written.
    std::unique_lock lock(m_threads->mutex);
    // Returns at once when writing is already zero; a landing still writing after LandingStopMs
    // keeps running detached.
    m_threads->landed.wait_for(lock, std::chrono::milliseconds(LandingStopMs),
                               [this] { return m_threads->writing == 0; });
}

void SparkleUpdater::checkForUpdates()
{
    // Interactive: progress, outcome and errors each appear in a window.
    startCheck(true);
}

void SparkleUpdater::checkForUpdateInformation()
{
    // Listener only: errors go to the log and no window opens.
    startCheck(false);
}

// A cancelled file job clears m_fileWork at once, so a new run may start while its detached thread
// still finishes.
bool SparkleUpdater::busy() const
{
    return !m_fetch.isNull() || m_fileWork;
}

BoundedFetch::Limits SparkleUpdater::limits(qint64 maxBytes) const
{
    // Appcast and notes share the bundle's timeouts and differ only in the byte cap; the download
    // builds its own limits.
    return {maxBytes, m_bundle.stallTimeoutMs, m_bundle.totalTimeoutMs};
}

void SparkleUpdater::startCheck(bool interactive)
{
    // A request while anything runs is ignored, not queued.
    if (busy())
        return;
    closeWindow();
    m_interactive = interactive;
    // Read again on each check, so a changed info file counts without a restart.
    m_bundle = BundleInfo::read(m_host.infoFilePath);
    if (!m_bundle.error.isEmpty()) {
        const QString error = m_bundle.error;
        // Posted to the event loop, so the error window opens only after the host's call has
        // returned.
        QTimer::singleShot(0, this, [this, error] { showError(error); });
        return;
    }
    // Parented to the updater, so it is destroyed with it even when it never finishes.
    m_fetch = new BoundedFetch(&m_network, m_bundle.feedURL, limits(MaxAppcastBytes), nullptr, this);
    connect(m_fetch, &BoundedFetch::finished, this, &SparkleUpdater::appcastFetched);
    if (interactive) {
        auto *window = new ProgressWindow(QStringLiteral("updateCheckingWindow"),
                                          QStringLiteral("Checking for updates…"));
        // Cancel in the checking window ends the transfer; nulling m_fetch makes busy() false at
        // once, while deleteLater defers the deletion to the event loop.
        connect(window, &QDialog::rejected, this, [this] {
            m_window = nullptr;
            if (m_fetch) {
                m_fetch->cancel();
                m_fetch->deleteLater();
                m_fetch = nullptr;
            }
        });
        showWindow(window);
    }
    m_fetch->start();
}

void SparkleUpdater::appcastFetched(bool ok, const QString &error)
{
    // m_fetch is cleared before anything is reported, so the listener sees the updater idle;
    // deleteLater keeps the object until the event loop, so body() below still reads.
    BoundedFetch *fetch = m_fetch;
    m_fetch = nullptr;
    fetch->deleteLater();
    if (!ok) {
        showError(error);
        return;
    }
    const AppcastResult result = parseAppcast(fetch->body());
    if (!result.error.isEmpty()) {
        showError(result.error);
        return;
    }
    closeWindow();

    // The listener may destroy the updater or start new work from inside its callback; the
    // QPointer and busy() tests after each call end this chain in either case.
    const QPointer<SparkleUpdater> alive(this);
    m_listener->didFinishLoadingAppcast(result.appcast);
    if (!alive || busy())
        return;
    // An index into items, or negative when bestUpdate picks none.
    const qsizetype best = bestUpdate(result.appcast, m_bundle.version, systemVersion());
    if (best < 0) {
        m_listener->updaterDidNotFindUpdate();
        // Listener-only checks stop here; the up-to-date window appears only for a check the user
        // asked for.
        if (!alive || busy() || !m_interactive)
            return;
        showWindow(new MessageWindow(
            QStringLiteral("updateUpToDateWindow"), MessageWindow::Information,
            QStringLiteral("You're up to date!"),
            QStringLiteral("%1 %2 is currently the newest version available.")
                .arg(m_bundle.name, m_bundle.shortVersion)));
        return;
    }
    const UpdaterPlugin::AppcastItem item = result.appcast.items[best];
    m_listener->didFindValidUpdate(item);
    if (!alive || busy() || !m_interactive)
        return;
    offerUpdate(item);
}

void SparkleUpdater::offerUpdate(const UpdaterPlugin::AppcastItem &item)
{
    auto *alert = new UpdateAlert(m_bundle.name, m_bundle.shortVersion, item);
    // m_window is cleared so that closeWindow in install does not act on the alert, which closes
    // itself.
    connect(alert, &UpdateAlert::installRequested, this, [this, item] {
        m_window = nullptr; // the alert closes itself
        install(item);
    });
    showWindow(alert);
    if (item.releaseNotesURL.isEmpty())
        return;
    // The notes belong to the alert: closing it ends their transfer.
    auto *notes = new BoundedFetch(&m_network, QUrl(item.releaseNotesURL),
                                   limits(MaxReleaseNotesBytes), nullptr, alert);
    // The alert is the context object, so this handler never runs after the alert is gone; the
    // notes never pass through m_fetch and so never make the updater busy.
    connect(notes, &BoundedFetch::finished, alert, [alert, notes](bool ok, const QString &error) {
        if (ok)
            alert->setReleaseNotes(notes->body(), looksLikeHtml(*notes));
        else
            alert->setReleaseNotesUnavailable(error);
        notes->deleteLater();
    });
    notes->start();
}

void SparkleUpdater::install(const UpdaterPlugin::AppcastItem &item)
{
    if (busy())
        return;
    closeWindow();
    m_interactive = true; // asked for in a window: the outcome is shown in one
    const QUrl url(item.fileURL);
    // Decoded strictly: any character outside base64 makes the result false, which the third test
    // below refuses.
    const auto signature = QByteArray::fromBase64Encoding(item.signature.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    // The tests run in order before anything touches network or disk, and the first that fails
    // names the refusal; an Ed25519 signature is 64 bytes, so any other decoded length is refused.
    QString refusal;
    if (!isAllowedUrl(url))
        refusal = QStringLiteral("The update's address \"%1\" is not allowed: updates are downloaded over https only.")
                      .arg(url.toDisplayString());
    else if (item.signature.trimmed().isEmpty())
        refusal = QStringLiteral("The update is not signed, so it cannot be trusted.");
    else if (!signature || signature.decoded.size() != 64)
        refusal = QStringLiteral("The update's signature is malformed, so it cannot be trusted.");
    else if (item.contentLength <= 0)
        refusal = QStringLiteral("The update does not announce its size, so it cannot be checked.");
    else if (item.contentLength > MaxUpdateBytes)
        refusal = QStringLiteral("The update is larger than the %1 an update may have.")
                      .arg(QLocale().formattedDataSize(MaxUpdateBytes));
    if (!refusal.isEmpty()) {
        showInstallError(refusal + QStringLiteral(" Nothing was downloaded."));
        return;
    }

    const QString cache = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                              .filePath(QStringLiteral("Updates"));
    // A random name under the cache's Updates folder; a QTemporaryFile removes its file when
    // destroyed unless auto-removal is turned off.
    m_download = std::make_unique<QTemporaryFile>(QDir(cache).filePath(QStringLiteral("update-XXXXXX.part")));
    if (!QDir().mkpath(cache) || !m_download->open()) {
        const QString reason = m_download->errorString();
        m_download.reset();
        showInstallError(QStringLiteral("The update cannot be downloaded into %1: %2.").arg(cache, reason));
        return;
    }

    // Unlike the appcast, the cap is the announced length itself and the total timeout is an hour,
    // not the bundle's.
    const BoundedFetch::Limits downloadLimits{item.contentLength, m_bundle.stallTimeoutMs,
                                              DownloadTotalTimeoutMs, true};
    m_fetch = new BoundedFetch(&m_network, url, downloadLimits, m_download.get(), this);
    auto *window = new ProgressWindow(
        QStringLiteral("updateDownloadWindow"),
        QStringLiteral("Downloading %1 %2…").arg(m_bundle.name, item.displayVersionString));
    connect(m_fetch, &BoundedFetch::progress, window, &ProgressWindow::setProgress);
    connect(m_fetch, &BoundedFetch::finished, this, [this, item](bool ok, const QString &error) {
        updateDownloaded(item, ok, error);
    });
    // Cancel also stops file work, because the same window stays up through the signature check
    // and the landing.
    connect(window, &QDialog::rejected, this, [this] {
        m_window = nullptr;
        if (m_fetch) {
            m_fetch->cancel();
            m_fetch->deleteLater();
            m_fetch = nullptr;
        }
        cancelFileWork();
    });
    showWindow(window);
    // Gives the bar its range before the first progress signal arrives.
    window->setProgress(0, item.contentLength);
    m_fetch->start();
}

void SparkleUpdater::updateDownloaded(const UpdaterPlugin::AppcastItem &item, bool ok,
                                      const QString &error)
{
    m_fetch->deleteLater();
    m_fetch = nullptr;
    if (!ok) {
        discardDownload();
        showInstallError(error + QStringLiteral(" The download was deleted."));
        return;
    }
    // Closed before measuring, so size() reports what is on disk.
    m_download->close();
    const qint64 size = m_download->size();
    // A short or padded file is refused before any signature work: 1000 bytes announced and 999
    // received deletes it.
    if (size != item.contentLength) {
        discardDownload();
        showInstallError(QStringLiteral("The downloaded update has %1 bytes where %2 were announced. "
                                 "It was deleted.")
                      .arg(size)
                      .arg(item.contentLength));
        return;
    }
    if (auto *window = qobject_cast<ProgressWindow *>(m_window.data()))
        window->showStep(QStringLiteral("Checking the update's signature…"));
    const QString path = m_download->fileName();
    const QByteArray key = m_bundle.publicKey;
    const QString signature = item.signature;
    // Only copies cross to the thread: path, key and signature by value, and the verdict through a
    // shared pointer read back in done.
    auto verdict = std::make_shared<SignatureCheck>(SignatureCheck::Invalid);
    // writes is false: the updater's end does not wait for a check, and a cancel makes its step
    // stale, so fileWorkEnded drops the verdict.
    const bool started = runOffThread(
        [path, key, signature, verdict] { *verdict = verifyFileSignature(path, key, signature); },
        [this, item, verdict] { signatureChecked(item, *verdict == SignatureCheck::Valid); }, false);
    if (!started) {
        discardDownload();
        showInstallError(QStringLiteral("The update's signature could not be checked: no thread could be "
                                        "started. The download was deleted."));
    }
}

void SparkleUpdater::signatureChecked(const UpdaterPlugin::AppcastItem &item, bool valid)
{
    if (!valid) {
        discardDownload();
        showInstallError(QStringLiteral("The downloaded update's signature is not valid for %1: it was "
                                 "deleted without being opened.")
                      .arg(m_bundle.name));
        return;
    }

    const QPointer<SparkleUpdater> alive(this);
    m_listener->willInstallUpdate(item);
    // The listener may have destroyed the updater or called abandonWork, which discards the
    // download.
    if (!alive || !m_download)
        return;
    // From here the landing owns the verified file: it moves it, or removes it.
    const QString source = m_download->fileName();
    // Auto-removal goes off before reset, so the verified file outlives its QTemporaryFile and the
    // thread can move it.
    m_download->setAutoRemove(false);
    m_download.reset();
    const QString folder = downloadsFolder();
    // safeFileName strips folders, control characters and leading dots; a name left empty falls
    // back to e.g. "App 2.0 update".
    const QString fileName = safeFileName(
        QUrl(item.fileURL).fileName(),
        QStringLiteral("%1 %2 update").arg(m_bundle.name, item.displayVersionString));
    if (auto *window = qobject_cast<ProgressWindow *>(m_window.data()))
        window->showStep(QStringLiteral("Saving the update in %1…").arg(QDir::toNativeSeparators(folder)));
    // m_landing lets cancelFileWork reach the control the thread also holds.
    auto control = std::make_shared<LandingControl>();
    m_landing = control;
    auto landing = std::make_shared<Landing>();
    const bool started = runOffThread(
        [source, folder, fileName, control, landing] {
            *landing = landInFolder(source, folder, fileName, control.get());
            // Removes the cache copy whatever happened; landInFolder leaves source in place when
            // cancelled.
            QFile::remove(source);
        },
        [this, item, landing] {
            // Cleared before reporting, so a later cancel cannot take back the finished landing's
            // file.
            m_landing.reset();
            updateLanded(item, *landing);
        },
        true);
    // No thread ran, and m_download no longer owns the cache copy, so it is removed here.
    if (!started) {
        m_landing.reset();
        QFile::remove(source);
        showInstallError(QStringLiteral("The update could not be saved: no thread could be started. "
                                        "The download was deleted."));
    }
}

void SparkleUpdater::updateLanded(const UpdaterPlugin::AppcastItem &item, const Landing &landing)
{
    if (!landing.error.isEmpty()) {
        showInstallError(landing.error + QStringLiteral(" The update was deleted."));
        return;
    }
    closeWindow();
    showWindow(new MessageWindow(
        QStringLiteral("updateDownloadedWindow"), MessageWindow::Information,
        QStringLiteral("%1 %2 is ready to install").arg(m_bundle.name, item.displayVersionString),
        QStringLiteral("The update was downloaded and its signature verified. It was saved as:\n%1\n\n"
                       "It has not been opened. Quit %2 and install it from there.")
            .arg(QDir::toNativeSeparators(landing.path), m_bundle.name)));
}

// The work runs on a thread nobody waits for (platform/system/DetachedWork.h), except a
// landing (`writes`) at the updater's end; done is called on the window's thread unless the
// work was cancelled meanwhile. False, with nothing run, when no thread can be started.
bool SparkleUpdater::runOffThread(std::function<void()> work, std::function<void()> done, bool writes)
{
    const std::shared_ptr<FileThreads> threads = m_threads;
    // m_fileStep is raised only once the thread has started, so a failed start leaves the current
    // step untouched.
    const quint64 step = m_fileStep + 1;
    // Counted before the thread exists, so abandonWork cannot miss a landing that has begun.
    if (writes) {
        const std::lock_guard lock(threads->mutex);
        ++threads->writing;
    }
    try {
        // The thread owns copies of threads, work and done, and reaches the updater only through
        // receiver, read under the lock.
        std::thread([threads, step, writes, work = std::move(work), done = std::move(done)]() mutable {
            work();
            const std::lock_guard lock(threads->mutex);
            // The count falls, waking a waiting abandonWork, before done is posted.
            if (writes && --threads->writing == 0)
                threads->landed.notify_all();
            // Queued, so done always runs from the updater's event loop, never on this thread.
            if (SparkleUpdater *updater = threads->receiver)
                QMetaObject::invokeMethod(
                    updater, [updater, step, done = std::move(done)] { updater->fileWorkEnded(step, done); },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &) {
        if (writes) {
            const std::lock_guard lock(threads->mutex);
            --threads->writing;
        }
        return false;
    }
    m_fileStep = step;
    m_fileWork = true;
    return true;
}

// A job cancelled or superseded since it started carries an older step.
void SparkleUpdater::fileWorkEnded(quint64 step, const std::function<void()> &done)
{
    if (step != m_fileStep)
        return; // cancelled meanwhile
    m_fileWork = false;
    done();
}

void SparkleUpdater::cancelFileWork()
{
    // A check started at step 3 that returns after a cancel has made it 4 is dropped by
    // fileWorkEnded.
    ++m_fileStep;
    m_fileWork = false;
    // cancel() also takes back a file the landing has already named.
    if (m_landing)
        m_landing->cancel();
    m_landing.reset();
    // After signatureChecked hands the file over, m_download is empty and this does nothing.
    discardDownload();
}

void SparkleUpdater::discardDownload()
{
    if (!m_download)
        return;
    m_download->remove();
    m_download.reset();
}

void SparkleUpdater::closeWindow()
{
    if (!m_window)
        return;
    // Closed by the updater, not the user: its Cancel must not act.
    m_window->disconnect(this);
    m_window->close();
    m_window = nullptr;
}

// Every caller closes any earlier window first, so only one framework window is tracked at a time.
void SparkleUpdater::showWindow(QDialog *window)
{
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void SparkleUpdater::showError(const QString &message, const QString &heading)
{
    // Logged in every case, so listener-only checks leave a trace.
    qCWarning(lcUpdateFramework).noquote() << message;
    // install sets m_interactive, so download and landing errors always get a window.
    if (!m_interactive)
        return;
    closeWindow();
    showWindow(new MessageWindow(QStringLiteral("updateErrorWindow"), MessageWindow::Error,
                                 heading.isEmpty() ? QStringLiteral("The update check failed") : heading,
                                 message));
}

void SparkleUpdater::showInstallError(const QString &message)
{
    // Every install failure gets this heading instead of the check's.
    showError(message, QStringLiteral("The update was not installed"));
}

} // namespace SparkleFramework
