/*
 * Defines the application's global state and interface texts, all starting as empty, zero or
 * false, and two actions on them: SetMaboLangage hands the Mabo table to TextTable::ApplyTexts,
 * and AdjustSoundVolume sets the system volume and then plays the click.
 */
#include "app/DivivMabo.h"

#include "app/BundleResources.h"
#include "localisation/LanguageTexts.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundVolume.h"
#include "platform/system/Exceptions.h"

namespace DivivMabo {

bool VoiceIsSelected = false;
qint32 TailleDuTexte = 0;
// Starts at 0, not the -1 the header gives for no voice, until a voice is chosen.
qint32 LangageIndex = 0;
QString AudacityFolder;
std::optional<FolderItem> CurrentFolderItem;
QString CurrentFileName;
std::optional<FolderItem> InitialDirectory;
double SoundVolume = 0.0;
bool DontHasVoices = false;
qint32 NbrVisiblesRows = 0;

QString StrHasNoVoices;
QString StrHello;
QString StrLectureOn;
QString StrSaveText;
QString StrGiveSaveName;
QString StrVoiceChoice;
QString StrTextSize;
QString StrSoundVolume;

void SetMaboLangage()
{
    TextTable::ApplyTexts(LanguageTexts::Mabo);
}

void AdjustSoundVolume(double value)
{
    SetSoundVolumeMBS(value);
    // The click sounds at the volume it last received (50 once Read or Stop was clicked).
    notNil(click(), "no click sound")->Play();
}

} // namespace DivivMabo
