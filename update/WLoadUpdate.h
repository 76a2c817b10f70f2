#pragma once
// The setup download window: downloads the setup of a newer version into a new file on the
// Desktop, shows the progress and says how it went. It never opens or runs what it
// downloaded: its update button only closes the window.
#include "platform/files/FolderItem.h"

#include <QDialog>
#include <memory>

class DownloadCURL;
class QLabel;
class QProgressBar;
class QPushButton;

namespace Velantoris {
class WLoadUpdate;
} // namespace Velantoris

// The single setup download window, created hidden on first use.
Velantoris::WLoadUpdate *WLoadUpdate();

namespace Velantoris {

class WLoadUpdate : public QDialog {
    Q_OBJECT
public:
    ~WLoadUpdate() override;

    // The last download succeeded.
    bool IsOk = false;

    QLabel *LabelUrl() const { return m_LabelUrl; }
    QLabel *Result() const { return m_Result; }
    QProgressBar *PBProgress() const { return m_PBProgress; }
    QPushButton *PBGo() const { return m_PBGo; }
    QPushButton *PBCancel() const { return m_PBCancel; }
    QPushButton *PBUpdate() const { return m_PBUpdate; }

    void PBGo_Action();
    void PBCancel_Action();
    void PBUpdate_Action();
    void Event_Activate();
    // Chooses the first free Desktop name for the setup and downloads into it.
    void Download();
    // One transfer from the address into the target, which must not exist yet (an
    // existing file is never overwritten: IOException); then the outcome on the window.
    void DoDownload(const QString &url, const FolderItem &target);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WLoadUpdate();
    friend Velantoris::WLoadUpdate *::WLoadUpdate();

    QLabel *m_LabelUrl = nullptr;
    QLabel *m_Result = nullptr;
    QProgressBar *m_PBProgress = nullptr;
    QPushButton *m_PBGo = nullptr;
    QPushButton *m_PBCancel = nullptr;
    QPushButton *m_PBUpdate = nullptr;
    std::unique_ptr<DownloadCURL> d;
};

} // namespace Velantoris
