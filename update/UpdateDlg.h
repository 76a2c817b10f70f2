#pragma once
// The update description dialog: fetches a description page into a file on the Desktop,
// shows it when it has a title, blinks a patience line while it waits and asks after
// sixteen seconds whether to go on. Closing it stops the wait and deletes the page file.
// It stays hidden unless SparkleModule::AfficheSiUpToDate allows it.
#include "platform/files/FolderItem.h"

#include <QDialog>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace Velantoris {
class UpdateDlg;
} // namespace Velantoris

// The single update description dialog, created hidden on first use.
Velantoris::UpdateDlg *UpdateDlg();

namespace Velantoris {

class UpdateDlg : public QDialog {
    Q_OBJECT
public:
    bool NoError = false;
    QString ActualProgVersion;
    bool VersionFound = false;
    QString ActualWebVersion;
    QString WebAdress;
    qint32 result = 0;
    bool IsOk = false;
    bool MsgAlreadyPublished = false;
    bool MsgBAlreadyPublished = false;
    qint32 NumberOfTry = 0;
    std::optional<FolderItem> fOnDesk;

    QTextBrowser *HTMLViewer1() const { return m_HTMLViewer1; }
    QPushButton *PBNo() const { return m_PBNo; }
    QPushButton *PBYes() const { return m_PBYes; }
    QPushButton *PBOk() const { return m_PBOk; }
    QLabel *STProgramIsUpdate() const { return m_STProgramIsUpdate; }
    QProgressBar *ProgBarURL() const { return m_ProgBarURL; }
    QPushButton *PBAbort() const { return m_PBAbort; }
    QTimer *TimerUpdate() const { return m_TimerUpdate; }
    // 0 off, 2 repeating.
    qint32 TimerUpdateMode() const { return m_timerMode; }

    void HTMLViewer1_DocumentComplete(const QString &url);
    void HTMLViewer1_Error(qint32 errorNumber, const QString &errorMessage);
    void HTMLViewer1_DocumentProgressChanged(const QString &url, qint32 percent);
    void PBNo_Action();
    void PBYes_Action();
    void PBOk_Action();
    void PBAbort_Action();
    void TimerUpdate_Action();
    void Event_Activate();
    void Event_Open();
    // Compares the first three fields of each text joined as one number; a text without
    // three fields is reported once in the dialog's life and gives False.
    bool IsProgVersionLessThanWebVersion(const QString &prog, const QString &web);
    void CheckVersion();
    void DoAbort();
    void DownloadDescription(const QString &url);
    void TitleHasChanged(const QString &title);

    // The title of a page: the text between the first "<title>" and the next "</title>"
    // (letter case ignored); nothing when either is missing.
    static std::optional<QString> PageTitle(const QString &page);

protected:
    bool event(QEvent *event) override;

private:
    UpdateDlg();
    friend Velantoris::UpdateDlg *::UpdateDlg();
    void closeAndDeletePage();

    QTextBrowser *m_HTMLViewer1 = nullptr;
    QPushButton *m_PBNo = nullptr;
    QPushButton *m_PBYes = nullptr;
    QPushButton *m_PBOk = nullptr;
    QLabel *m_STProgramIsUpdate = nullptr;
    QProgressBar *m_ProgBarURL = nullptr;
    QPushButton *m_PBAbort = nullptr;
    QTimer *m_TimerUpdate = nullptr;
    qint32 m_timerMode = 0;
    // The page file on the Desktop is the one this dialog wrote, not one that took its
    // name after a close deleted it.
    bool m_pageIsOurs = false;
};

} // namespace Velantoris
