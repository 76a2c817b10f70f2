#pragma once
// The recent-files window: a small black window offering the recent files in a popup
// (choosing one opens it) under a button that erases the whole list after a question. It
// places itself over the main window on each activation and hides itself after a choice or
// an erase. It is created hidden when the interface texts are first applied; no command
// shows it.
#include <QDialog>

class QMenu;
class QPushButton;
class PopupMenu;

namespace Velantoris {
class WRecents;
} // namespace Velantoris

// The single recent-files window, created hidden on first use.
Velantoris::WRecents *WRecents();

namespace Velantoris {

class WRecents : public QDialog {
    Q_OBJECT
public:
    // True once Init has filled the popup: a change of the popup then comes from the user.
    bool CanChange = false;

    QPushButton *PBErase() const { return m_PBErase; }
    PopupMenu *PPRecents() const { return m_PPRecents; }

    void PBErase_Action();
    void PPRecents_Change();
    // Adds to base the entry naming the selected file; true when it added one.
    bool PPRecents_ConstructContextualMenu(QMenu *base, int x, int y);
    void Event_Activate();
    // Sets the button's caption and fills the popup: a title row, then the keys in order.
    void Init();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WRecents();
    friend Velantoris::WRecents *::WRecents();

    QPushButton *m_PBErase = nullptr;
    PopupMenu *m_PPRecents = nullptr;
};

} // namespace Velantoris
