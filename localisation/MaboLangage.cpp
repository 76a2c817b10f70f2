// The application module's texts in the interface language: its speech and dialog texts and
// the captions of the Open, Save and Save As items.
#include "app/DivivMabo.h"

#include "app/MainMenuBar.h"
#include "localisation/DivivBasic.h"
#include "platform/Exceptions.h"

#include <QAction>

namespace {

// One UTF-8 literal per text. Each is turned into a QString when assigned, so the literals with
// accents come out intact.
struct MaboTexts {
    const char *MenuSave, *MenuSaveAs, *StrVoiceChoice, *StrGiveSaveName, *MenuOpen,
        *StrSoundVolume, *StrHello, *StrSaveText, *StrTextSize, *StrHasNoVoices, *StrLectureOn;
};

const MaboTexts English = {
    .MenuSave = "Save",
    .MenuSaveAs = "Save As",
    .StrVoiceChoice = "Voice",
    .StrGiveSaveName = "Name the backup file",
    .MenuOpen = "Open",
    .StrSoundVolume = "Sound volume",
    .StrHello = "Hello Tobrel !",
    .StrSaveText = "Saving text",
    .StrTextSize = "Font size",
    .StrHasNoVoices = "Sorry, your system has no voice tools.",
    .StrLectureOn = "Now Playing.",
};

const MaboTexts French = {
    .MenuSave = "Sauvegarder",
    .MenuSaveAs = "Sauvegarder Sous",
    .StrVoiceChoice = "Voix",
    .StrGiveSaveName = "Donnez le nom du fichier de sauvegarde",
    .MenuOpen = "Ouvrir",
    .StrSoundVolume = "Volume du son",
    .StrHello = "Bonjour Tobrel !",
    .StrSaveText = "Savegarde du texte",
    .StrTextSize = "Taille des caractères",
    .StrHasNoVoices = "Désolé, votre système n'a pas d'outils voix.",
    .StrLectureOn = "Lecture en cours.",
};

const MaboTexts German = {
    .MenuSave = "Speichern",
    .MenuSaveAs = "speichern unter",
    .StrVoiceChoice = "Stimme",
    .StrGiveSaveName = "Nennen Sie die Backup-Datei",
    .MenuOpen = "Öffnen",
    .StrSoundVolume = "Lautstärke",
    .StrHello = "Hallo Tobrel !",
    .StrSaveText = "Speichern von Text",
    .StrTextSize = "Schriftgröße",
    .StrHasNoVoices = "Leider Ihr System hat keine Stimme Tools.",
    .StrLectureOn = "Läuft gerade.",
};

// Gives the table for the language, or null for any value other than 0, 1 or 2.
const MaboTexts *textsFor(qint32 langage)
{
    return DivivBasic::ForLangage(langage, English, French, German);
}

} // namespace

void DivivMabo::SetMaboLangage()
{
    const MaboTexts *t = textsFor(DivivBasic::Langage);
    // Null means an unknown language: every menu caption and string keeps its previous value.
    if (!t)
        return;
    // Menu items are looked up afresh; a missing one stops here and leaves the rest as it was.
    notNil(MenuSave(), "MenuSave")->setText(QString::fromUtf8(t->MenuSave));
    notNil(MenuSaveAs(), "MenuSaveAs")->setText(QString::fromUtf8(t->MenuSaveAs));
    // Plain strings are set only after the Save and Save As items have both been found.
    StrVoiceChoice = QString::fromUtf8(t->StrVoiceChoice);
    StrGiveSaveName = QString::fromUtf8(t->StrGiveSaveName);
    // A missing Open item leaves the speech texts below in the previous language, while Save, Save
    // As and the two strings above are already new.
    notNil(MenuOpen(), "MenuOpen")->setText(QString::fromUtf8(t->MenuOpen));
    StrSoundVolume = QString::fromUtf8(t->StrSoundVolume);
    StrHello = QString::fromUtf8(t->StrHello);
    StrSaveText = QString::fromUtf8(t->StrSaveText);
    StrTextSize = QString::fromUtf8(t->StrTextSize);
    StrHasNoVoices = QString::fromUtf8(t->StrHasNoVoices);
    StrLectureOn = QString::fromUtf8(t->StrLectureOn);
}
