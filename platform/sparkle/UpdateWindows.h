#pragma once
// The update framework's own windows. Each is a non-modal top-level dialog that deletes
// itself when closed; its object name tells which it is (a test finds it among the
// top-level widgets), and its buttons are named after what they do.
//
//   "updateCheckingWindow"   checking, with Cancel ("cancel")
//   "updateAlertWindow"      a newer version: its release notes ("releaseNotes"), "install", "later"
//   "updateUpToDateWindow"   no newer version ("ok")
//   "updateErrorWindow"      what went wrong ("ok")
//   "updateDownloadWindow"   download progress, with Cancel ("cancel")
//   "updateDownloadedWindow" the verified update and where it lies ("ok")
//
// Texts from the feed are shown as plain text; release notes in HTML as the plain text made
// from them, so that no page, however nested, holds up the window, and nothing is loaded.
#include "platform/sparkle/ReleaseNotesText.h"
#include "platform/sparkle/UpdaterPlugin.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QProgressBar;
class QPlainTextEdit;

namespace SparkleFramework {

class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    // Without a total the bar runs without end (checking).
    ProgressWindow(const QString &objectName, const QString &heading);
    void setProgress(qint64 received, qint64 total);
    // A step without a measure of its own (checking what was downloaded): the bar runs.
    void showStep(const QString &detail);

private:
    QProgressBar *m_bar;
    QLabel *m_detail;
};

class MessageWindow : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Information, Error };
    MessageWindow(const QString &objectName, Kind kind, const QString &heading,
                  const QString &message);
};

class UpdateAlert : public QDialog
{
    Q_OBJECT
public:
    UpdateAlert(const QString &applicationName, const QString &installedVersion,
                const UpdaterPlugin::AppcastItem &item);
    void setReleaseNotes(const QByteArray &body, bool html);
    void setReleaseNotesUnavailable(const QString &reason);

signals:
    void installRequested();

private:
    void showMoreNotes();

    QPlainTextEdit *m_notes = nullptr;
    // Long notes are shown a slice per turn of the event loop, so the window keeps answering.
    std::unique_ptr<ReleaseNotesText> m_pendingNotes;
    QTimer m_notesTimer;
};

} // namespace SparkleFramework
