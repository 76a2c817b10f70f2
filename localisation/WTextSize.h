#pragma once
// The text-size dialog: one size box and Ok / Cancel. Ok stores the size of the document
// text, applies it at once to the main window's text area and rewrites the preferences
// file; Cancel changes nothing. Every activation shows the stored size again.
#include <QDialog>

class CombiEditNumStd;
class QPushButton;

namespace Velantoris {
class WTextSize;
} // namespace Velantoris

// The single text-size dialog, created hidden on first use; the caller shows it modally.
Velantoris::WTextSize *WTextSize();

namespace Velantoris {

class WTextSize : public QDialog {
    Q_OBJECT
public:
    // The sizes, in points, that Ok stores.
    static constexpr qint32 MinSize = 8;
    static constexpr qint32 MaxSize = 100;

    // The size that Ok will store: the stored one on every activation, then each value the
    // size box reports.
    qint32 Size = 0;

    CombiEditNumStd *CombiEditNumStd1() const { return m_CombiEditNumStd1; }
    QPushButton *PBOk() const { return m_PBOk; }
    QPushButton *PBCancel() const { return m_PBCancel; }

    void CombiEditNumStd1_CValueChanged(CombiEditNumStd *box, double value);
    void PBOk_Action();
    void PBCancel_Action();
    void Event_Activate();
    // Sets up the size box and lays the window out around it.
    void Resize();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WTextSize();
    friend Velantoris::WTextSize *::WTextSize();

    CombiEditNumStd *m_CombiEditNumStd1 = nullptr;
    QPushButton *m_PBOk = nullptr;
    QPushButton *m_PBCancel = nullptr;
    bool m_ownMessageOpen = false;
};

} // namespace Velantoris
