#pragma once
// The application's own global state that belongs to no window, and its speech texts in the
// current interface language.
#include "platform/files/FolderItem.h"
#include <QString>
#include <QtGlobal>
#include <optional>

namespace DivivMabo {

extern bool VoiceIsSelected;     // MW::InitVoice has chosen its voice
extern qint32 TailleDuTexte;     // text size in points of the document area
extern qint32 LangageIndex;      // row of the chosen voice in the voice list; -1 none
extern QString AudacityFolder;
extern std::optional<FolderItem> CurrentFolderItem; // the document's file; none until read or written
extern QString CurrentFileName;
extern std::optional<FolderItem> InitialDirectory;  // where Save As starts
extern double SoundVolume;
extern bool DontHasVoices;
extern qint32 NbrVisiblesRows;   // voice rows the voice list shows; nothing reads it

extern QString StrHasNoVoices;
extern QString StrHello;
extern QString StrLectureOn;
extern QString StrSaveText;
extern QString StrGiveSaveName;
extern QString StrVoiceChoice;
extern QString StrTextSize;
extern QString StrSoundVolume;

// Sets the texts above and the captions of the Open, Save and Save As items for
// DivivBasic::Langage; any language other than 0, 1 or 2 sets nothing.
void SetMaboLangage();

// Hands a volume from 0.0 to 1.0 to the system output and sounds the click.
void AdjustSoundVolume(double value);

// Selects line `line` (from 0) of the main window's text, without its line break, and
// returns it; the selection stays there. `last` is the number of the text's last line.
QString GetNextLine(qint32 line, qint32 last);

// Cuts the next segment "text$pause$" out of the script held in the main window's hidden
// text area TB, from the reading position `start` (counted from 1; 0 counts as 1), and
// moves `start` past it. True when a segment was read; its text and pause (seconds, 0 when
// the script gives none or no number) are set.
bool FindDelay(qint32 &start, double &pause, QString &text);

} // namespace DivivMabo
