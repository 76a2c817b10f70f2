#pragma once
// The preferences dialog: the interface language (or "Automatic"), the voice and the check
// for updates at start. A language chosen here is applied at once to the whole interface;
// a voice chosen here is auditioned at once with the greeting. The Preferences command
// fills the public values, shows the dialog modally and reads them back; the dialog only
// ever hides itself. It also carries the paper orientation (its controls stay hidden), a
// reference length and a unit, which it does not show.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class PopupMenu;

namespace Velantoris {
class PrefsDlg;
} // namespace Velantoris

// The single preferences dialog, created hidden on first use.
Velantoris::PrefsDlg *PrefsDlg();

namespace Velantoris {

class PrefsDlg : public QDialog {
    Q_OBJECT
public:
    bool Ok = false;          // closed with Ok
    double Longueur = 0.0;    // carried through, not shown
    bool MayChange = false;
    qint32 Unit = 0;          // carried through, not shown
    qint32 Orientation = 0;   // 1 portrait, 2 landscape
    bool InitWasStarted = false;
    qint32 SpeechIndex = 0;   // the chosen row of the main window's voice list

    QPushButton *PBOk() const { return m_PBOk; }
    QPushButton *PBCancel() const { return m_PBCancel; }
    PopupMenu *PPLangage() const { return m_PPLangage; }
    QLabel *STLangage() const { return m_STLangage; }
    QLabel *STOrientation() const { return m_STOrientation; }
    QCheckBox *CBPortrait() const { return m_CBPortrait; }
    QCheckBox *CBLandscape() const { return m_CBLandscape; }
    QLabel *ImageWell1() const { return m_ImageWell1; }
    QCheckBox *CBUpdAtStart() const { return m_CBUpdAtStart; }
    QLabel *LabelVoice() const { return m_LabelVoice; }
    PopupMenu *PPVoice() const { return m_PPVoice; }

    void PBOk_Action();
    void PBCancel_Action();
    void PPLangage_Change();
    void CBPortrait_Action();
    void CBLandscape_Action();
    void PPVoice_Change();
    void Event_Open();
    void Event_Activate();
    // Brings every control up to date: voices, orientation, language rows, texts, places.
    void Init();
    void SelectUnit();
    // Applies the language just chosen to the whole interface and to this dialog.
    void FixeLangage();

protected:
    bool event(QEvent *event) override;
    // Escape, or the window manager's close: the same as Cancel. The dialog never closes.
    void reject() override;

private:
    PrefsDlg();
    friend Velantoris::PrefsDlg *::PrefsDlg();

    QPushButton *m_PBOk = nullptr;
    QPushButton *m_PBCancel = nullptr;
    PopupMenu *m_PPLangage = nullptr;
    QLabel *m_STLangage = nullptr;
    QLabel *m_STOrientation = nullptr;
    QCheckBox *m_CBPortrait = nullptr;
    QCheckBox *m_CBLandscape = nullptr;
    QLabel *m_ImageWell1 = nullptr;
    QCheckBox *m_CBUpdAtStart = nullptr;
    QLabel *m_LabelVoice = nullptr;
    PopupMenu *m_PPVoice = nullptr;
};

} // namespace Velantoris
