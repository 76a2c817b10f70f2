#pragma once
// Every text of the interface in one place: the tables that the language routines apply (the
// shared texts and menu captions, the application's own texts, the recent-files texts, the
// numeric field's messages, the update texts), and the texts that are the same in every language.
#include "localisation/TextTable.h"

#include <QString>

#include <span>

namespace LanguageTexts {

// The product's name, as the texts and file names built from it spell it.
inline const QString ProductName = QStringLiteral("Velantoris");

// The same in every language.
inline const QString MenuPrintCaption = QStringLiteral("Imprimer");
inline const QString FileQuitCaption = QStringLiteral("Quitter");
inline const QString MenuTextSizeCaption = QStringLiteral("Taille du texte");
inline const QString TextSizeTitle = QStringLiteral("Taille du texte");
inline const QString VolumeCaption = QStringLiteral("Volume du son");
inline const QString ReadingFinished = QStringLiteral("Lecture terminée.");
inline const QString ReadingInterrupted = QStringLiteral("Lecture interrompue.");
inline const QString FailedToSpeak = QStringLiteral("Failed to speak!");
inline const QString SaveFailed = QStringLiteral("La sauvegarde a échoué.");
// Added to SaveFailed when the file is left torn: %1 is the copy that holds its old text.
inline const QString OldTextKeptIn = QStringLiteral("L'ancien texte, entier, est gardé dans :\n%1");
// Added to SaveFailed when a save refused for room finds copies of the file's older texts,
// left by saves cut short, that take room: %1 is their paths, a line each.
inline const QString CopiesTakeRoom = QStringLiteral("Des copies d'anciens textes du fichier prennent de la place :\n%1");
inline const QString FirstDocumentName = QStringLiteral("Sans_Titre.txt");

// DivivBasic::SetLangage's language block: the shared texts and the menu captions.
extern const std::span<const TextTable::TextRow> Basic;
// DivivMabo::SetMaboLangage: the application's own texts and the Open and Save captions.
extern const std::span<const TextTable::TextRow> Mabo;
// ModMenuRecents20140124::SetLangageRecent: the recent-files texts; rebuilds the submenu.
extern const std::span<const TextTable::TextRow> Recents;
// CEditNum::SetLangage: the numeric field's bound messages, as its properties StrMin and
// StrMax; "(,)" stands for the value entered, and the bound follows.
extern const std::span<const TextTable::TextRow> EditNum;
// SparkleModule::SetLangageSparkle: the update texts, the update item's caption and the
// update windows' titles and captions.
extern const std::span<const TextTable::TextRow> Update;

} // namespace LanguageTexts
