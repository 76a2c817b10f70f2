// The speech road of the main window: Read and Stop, the status line, the choice of a voice
// and the rule that shows the pictures and the Save items.
#include "app/MW.h"

#include "app/App.h"
#include "app/BundleResources.h"
#include "app/DivivMabo.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "controls/TextStyle.h"
#include "localisation/LanguageTexts.h"
#include "platform/seams/MessageBoxSeam.h"
#include "platform/sound/Sound.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ListBox.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace Velantoris {

// Read picture: clears Abort, plays the click at volume 50, shows StrLectureOn on the status line,
// then hands the selection or the whole text to SaySomething.
bool MW::CnvsLire_MouseDown(int, int)
{
    Abort = false;
    Sound *sound = notNil(click(), "no click sound");
    sound->SetVolume(50);
    sound->Play();
    ShowInfos(DivivMabo::StrLectureOn);
    QPlainTextEdit *ta = notNil(TA());
    // A selection spanning paragraphs comes back with U+2029 between them: hand the
    // synthesizer ordinary line ends.
    QString text = ta->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // With nothing selected the whole document is read; the picture shows only while the document
    // holds text (see SpeechUpdate), so this is normally not empty.
    if (text.isEmpty())
        text = ta->toPlainText();
    SaySomething(text);
    return false;
}

// Stop picture: clicks, halts MacSpeech and sets Abort, which stays true until the Read picture is
// pressed again.
bool MW::CnvsStop_MouseDown(int, int)
{
    Sound *sound = notNil(click(), "no click sound");
    sound->SetVolume(50);
    sound->Play();
    notNil(MacSpeech)->stopSpeaking();
    Abort = true;
    return false;
}

void MW::CnvsLire_MouseEnter() { notNil(CnvsLire())->setCursor(Qt::PointingHandCursor); }
void MW::CnvsLire_MouseExit() { notNil(CnvsLire())->setCursor(Qt::ArrowCursor); }
void MW::CnvsStop_MouseEnter() { notNil(CnvsStop())->setCursor(Qt::PointingHandCursor); }
void MW::CnvsStop_MouseExit() { notNil(CnvsStop())->setCursor(Qt::ArrowCursor); }

// Unlike Dis, reports a refused start with a message box, except while a quit is pending.
void MW::SaySomething(const QString &text)
{
    // A quit asked while the start waited for the sound server ended that wait: the close
    // handling comes next, with nothing in between.
    if (!notNil(MacSpeech)->startSpeakingString(text) && !notNil(::App())->QuitAsked())
        MessageBoxSeam::MsgBox(LanguageTexts::FailedToSpeak);
}

void MW::MacSpeech_didFinishSpeaking(bool finished)
{
    ShowInfos(finished ? LanguageTexts::ReadingFinished : LanguageTexts::ReadingInterrupted);
}

void MW::ShowInfos(const QString &text)
{
    QLabel *infos = notNil(Infos());
    infos->setText(text);
    TextStyle::FitLabel(infos, 10);
}

void MW::TA_TextChange()
{
    // The change flag is set first, because SpeechUpdate reads it to decide whether Save shows.
    notNil(::App())->SomeThingHasChanged = true;
    SpeechUpdate();
}

// Save needs unsaved changes and text; Save As, Read and Stop need text only. After a save with
// text, Save hides and the other three show; an empty document hides all four. The window's own
// accessors may find no item, hence the checks.
void MW::SpeechUpdate()
{
    const bool hasText = !notNil(TA())->document()->isEmpty();
    if (QAction *save = MenuSave())
        save->setVisible(notNil(::App())->SomeThingHasChanged && hasText);
    if (QAction *saveAs = MenuSaveAs())
        saveAs->setVisible(hasText);
    notNil(CnvsLire())->setVisible(hasText);
    notNil(CnvsStop())->setVisible(hasText);
}

void MW::LBVoice_Change()
{
    const qint32 old = DivivMabo::LangageIndex;
    const qint32 row = notNil(LBVoice())->ListIndex();
    // No selected row: the stored index and preferences stay as they are.
    if (row == -1)
        return;
    DivivMabo::LangageIndex = row;
    SetTheLangage(row, row != old);
    notNil(::App())->WritePreferences();
}

// Stops at the first step that fails: a refused voice leaves speech and selection alone, and a
// greeting that does not start leaves the selection alone, though the label already shows the new
// voice.
void MW::SetTheLangage(qint32 row, bool)
{
    ListBox *list = notNil(LBVoice());
    if (!ChooseVoice(row))
        return;
    if (!MacSpeech->startSpeakingString(DivivMabo::StrHello))
        return;
    SpeechUpdate();
    // Clears every row, then selects row, so exactly one row stays selected.
    for (qint32 i = 0; i < list->ListCount(); ++i)
        list->SetSelected(i, false);
    list->SetSelected(row, true);
}

// The id comes from the tag of column 0; cells "Anna" and "de_DE" give the label "Anna,de_DE".
// Label and LangueID change whether or not setVoice accepts.
bool MW::ChooseVoice(qint32 row)
{
    ListBox *list = notNil(LBVoice());
    LangueID = list->CellTag(row, 0).toString();
    QLabel *label = notNil(LabelLangue());
    label->setText(list->Cell(row, 0) + QLatin1Char(',') + list->Cell(row, 1));
    TextStyle::FitLabel(label, 0);
    return notNil(MacSpeech)->setVoice(LangueID);
}

void MW::InitVoice()
{
    App *app = notNil(::App());
    // Returns at once with no stored voice name, or once a voice has been chosen in this run.
    if (app->SelectedVoice.isEmpty() || DivivMabo::VoiceIsSelected)
        return;
    ListBox *list = notNil(LBVoice());
    qint32 found = -1;
    for (qint32 i = 0; i < list->ListCount(); ++i) {
        // The first row whose column 0 matches, ignoring case, wins. Without a match
        // VoiceIsSelected stays false, so a later call tries again.
        if (list->Cell(i, 0).compare(app->SelectedVoice, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    notNil(LabelLangue())->setText(list->Cell(found, 0) + QLatin1Char(',') + list->Cell(found, 1));
    // Here the id is read from column 5, not from a cell tag.
    LangueID = list->Cell(found, 5);
    // A new synthesizer made with the voice; the old one goes silently.
    delete MacSpeech;
    MacSpeech = new MyNSSpeechSynthesizerMBS(LangueID, this);
    // Only the new synthesizer reports its ends to the status line; deleting the old one drops its
    // connections.
    connect(MacSpeech, &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
            Guard::wrap([this](bool finished) { MacSpeech_didFinishSpeaking(finished); }));
    SaySomething(DivivMabo::StrHello);
    DivivMabo::VoiceIsSelected = true;
}

void MW::Dis(const QString &text)
{
    notNil(MacSpeech)->startSpeakingString(text);
}

bool MW::IsSpeaking() const
{
    return notNil(MacSpeech)->isSpeaking();
}

void MW::StopSpeaking()
{
    notNil(MacSpeech)->stopSpeaking();
}

void MW::CombiEditNumStd1_CValueChanged(CombiEditNumStd *, double value)
{
    DivivMabo::SoundVolume = value;
    DivivMabo::AdjustSoundVolume(value);
}

} // namespace Velantoris
