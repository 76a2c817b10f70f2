#pragma once
// The main window: the document text, the list of installed voices, the voice label, the
// status line, the Read and Stop pictures and the volume box.
#include <QMainWindow>
#include <QColor>
#include <QPointer>

class QAction;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class Canvas;
class CombiEditNumStd;
class ListBox;
class NSSpeechSynthesizerMBS;

namespace Velantoris {
class MW;
class MyNSSpeechSynthesizerMBS;
class Speech;
} // namespace Velantoris

// The single main window, created (and opened) on first use.
Velantoris::MW *MW();

namespace Velantoris {

class MW : public QMainWindow {
    Q_OBJECT
public:
    ~MW() override;

    MyNSSpeechSynthesizerMBS *MacSpeech = nullptr;
    QColor CouleurDuTexte = Qt::black;
    QString LangueID;
    bool Abort = false;
    Speech *MySpeech = nullptr; // the scripted reading; created by the Open event, never started

    // Controls.
    QPlainTextEdit *TA() const { return m_TA; }
    ListBox *LBRecents() const { return m_LBRecents; }
    QPlainTextEdit *TB() const { return m_TB; }
    ListBox *LBVoice() const { return m_LBVoice; }
    QLabel *LabelLangue() const { return m_LabelLangue; }
    QLabel *Infos() const { return m_Infos; }
    CombiEditNumStd *CombiEditNumStd1() const { return m_CombiEditNumStd1; }
    Canvas *CnvsLire() const { return m_CnvsLire; }
    Canvas *CnvsStop() const { return m_CnvsStop; }

    // Control handlers.
    void TA_TextChange();
    void LBVoice_Change();
    void CombiEditNumStd1_CValueChanged(CombiEditNumStd *box, double value);
    void CnvsLire_MouseEnter();
    void CnvsLire_MouseExit();
    bool CnvsLire_MouseDown(int x, int y);
    void CnvsStop_MouseEnter();
    void CnvsStop_MouseExit();
    bool CnvsStop_MouseDown(int x, int y);

    // The window's own menu-item accessors: they search this window's menu bar. Besides
    // MenuSave and MenuSaveAs, only the tests call them; the code uses the global ones.
    QAction *AideMenu() const;
    QAction *MenuCheckUpdate() const;
    QAction *AideApropos() const;
    QAction *UntitledSeparator0() const;
    QAction *AidePreferences() const;
    QAction *AideHelp() const;
    QAction *MenuTools() const;
    QAction *MenuShowHideTools() const;
    QAction *EditMenu() const;
    QAction *MenuTextSize() const;
    QAction *EditSelectAll() const;
    QAction *UntitledMenu0() const;
    QAction *EditEffacer() const;
    QAction *EditPaste() const;
    QAction *EditCopy() const;
    QAction *EditCut() const;
    QAction *UntitledMenu1() const;
    QAction *EditUndo() const;
    QAction *FichierMenu() const;
    QAction *FileQuit() const;
    QAction *MenuPrint() const;
    QAction *FilePrtOptions() const;
    QAction *UntitledSeparator() const;
    QAction *MenuSaveAs() const;
    QAction *MenuSave() const;
    QAction *MenuRecent() const;
    QAction *MenuOpen() const;

    virtual bool Event_CancelClose(bool appQuitting);
    virtual void Event_Open();
    void Dis(const QString &text);
    bool IsSpeaking() const;
    void StopSpeaking();
    void SpeechUpdate();
    // Chooses the voice named App::SelectedVoice, once per run: names it in the label,
    // speaks with it from now on and greets. The list's selection is left alone.
    void InitVoice();
    void SetTheLangage(qint32 row, bool changed);
    // Shows the document at the stored text size, DivivMabo::TailleDuTexte.
    void ApplyTextSize();
    // The end of every utterance of MacSpeech, finished or interrupted, on the status line.
    void MacSpeech_didFinishSpeaking(bool finished);
    // Puts the text on the status line, smaller than its 10 points when it would not fit.
    void ShowInfos(const QString &text);

protected:
    void SaySomething(const QString &text);
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    NSSpeechSynthesizerMBS *c = nullptr; // a plain synthesizer on the default voice, made by the Open event

private:
    MW();
    friend Velantoris::MW *::MW();
    void createControls();
    // Names the voice of a row in the label and sets it on MacSpeech; false when refused.
    bool ChooseVoice(qint32 row);
    QAction *windowItem(const QString &name) const;
    void followContentSize();

    // The window's content below its menu bar, and in it the left column: the voice list,
    // the labels, the pictures and the volume box, which scrolls when the window is
    // shorter than the column.
    QWidget *m_content = nullptr;
    QScrollArea *m_leftScroll = nullptr;
    QWidget *m_leftColumn = nullptr;
    // The text area's distances to the content's right and bottom edges, which it keeps.
    QSize m_textAreaGap;
    QPlainTextEdit *m_TA = nullptr;
    ListBox *m_LBRecents = nullptr;
    QPlainTextEdit *m_TB = nullptr;
    ListBox *m_LBVoice = nullptr;
    QLabel *m_LabelLangue = nullptr;
    QLabel *m_Infos = nullptr;
    CombiEditNumStd *m_CombiEditNumStd1 = nullptr;
    Canvas *m_CnvsLire = nullptr;
    Canvas *m_CnvsStop = nullptr;
};

} // namespace Velantoris
