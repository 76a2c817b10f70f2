#pragma once
// The application's own global state that belongs to no window, and its speech texts in the
// current interface language.
#include "platform/FolderItem.h"
#include <QString>
#include <QtGlobal>
#include <optional>

namespace DivivMabo {

extern qint32 TailleDuTexte;     // text size in points of the document area
extern qint32 LangageIndex;      // row of the chosen voice in the voice list; -1 none
extern QString AudacityFolder;
extern std::optional<FolderItem> CurrentFolderItem; // the document's file; none until read or written
extern QString CurrentFileName;
extern std::optional<FolderItem> InitialDirectory;  // where Save As starts
extern double SoundVolume;
extern bool DontHasVoices;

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

} // namespace DivivMabo
