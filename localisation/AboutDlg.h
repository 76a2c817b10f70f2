#pragma once
// The About box: the product icon, the local IP address found at start-up, the version, the
// rights notice, the About text, a link to the maker's web site under an invitation to look
// there for updates, a mail link to the author, and the operating system's version and
// name. Every activation rebuilds its texts and the layout of its lower part. Ok hides it;
// its close box ends it, and the next AboutDlg() builds a new one from the layout.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Label;

namespace Velantoris {
class AboutDlg;
} // namespace Velantoris

// The single About box, created hidden on first use.
Velantoris::AboutDlg *AboutDlg();

namespace Velantoris {

class AboutDlg : public QDialog {
    Q_OBJECT
public:
    QLabel *ImageWell1() const { return m_ImageWell1; }
    QLabel *STLocalIP() const { return m_STLocalIP; }
    QLabel *STVersion() const { return m_STVersion; }
    QLabel *STCopyright() const { return m_STCopyright; }
    QPlainTextEdit *EFAbout() const { return m_EFAbout; }
    QLabel *STUpdate() const { return m_STUpdate; }
    Label *STURL() const { return m_STURL; }
    QLabel *STemailTo() const { return m_STemailTo; }
    Label *STmailName() const { return m_STmailName; }
    QLabel *STSystem() const { return m_STSystem; }
    QLabel *STSystemName() const { return m_STSystemName; }
    QPushButton *PBOk() const { return m_PBOk; }

    void PBOk_Action();
    bool STURL_MouseDown(int x, int y);
    void STURL_MouseEnter();
    void STURL_MouseExit();
    bool STmailName_MouseDown(int x, int y);
    void STmailName_MouseEnter();
    void STmailName_MouseExit();
    void STSystem_Open();
    void STSystemName_Open();
    void Event_Open();
    void Event_Activate();
    // Fills the texts and lays out the lower part from the web link down.
    void Init();

protected:
    bool event(QEvent *event) override;
    // Every showing starts on Ok, so that Return closes the box.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape: as Ok.
    void reject() override;

private:
    AboutDlg();
    friend Velantoris::AboutDlg *::AboutDlg();

    QLabel *m_ImageWell1 = nullptr;
    QLabel *m_STLocalIP = nullptr;
    QLabel *m_STVersion = nullptr;
    QLabel *m_STCopyright = nullptr;
    QPlainTextEdit *m_EFAbout = nullptr;
    QLabel *m_STUpdate = nullptr;
    Label *m_STURL = nullptr;
    QLabel *m_STemailTo = nullptr;
    Label *m_STmailName = nullptr;
    QLabel *m_STSystem = nullptr;
    QLabel *m_STSystemName = nullptr;
    QPushButton *m_PBOk = nullptr;
};

} // namespace Velantoris
