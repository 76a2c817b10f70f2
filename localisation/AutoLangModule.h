#pragma once
// Whether the interface language follows the system language ("Automatic") or is fixed by
// the user, and how the system language becomes an interface-language number.
#include <QString>
#include <QtGlobal>

namespace AutoLangModule {

// True while the interface language follows the system; stored in the preferences file as
// the automatic-language line ("1" or "0").
extern bool Automatic;
// What the last GetAutomaticLangage obtained from kAutoLangage.
extern qint32 AutoLangage;

// The interface-language number for the system's language, as text: "1" on a French
// system, "2" on a German one, "0" on any other. Looked up afresh on every call.
QString kAutoLangage();

// The number a language text stands for: its leading number, truncated to an integer;
// 0 for an empty text or one that does not begin with a number. No range check follows.
qint32 LangageFromText(const QString &text);

// Takes the interface language from the system: stores it in AutoLangage, sets Automatic
// and returns it.
qint32 GetAutomaticLangage();

// Refills the preferences dialog's language popup with "Automatic" and the three
// languages in the current language, and selects the row of the current choice: row 0
// when Automatic, otherwise row Langage + 1 (which for a language beyond 2 is no row).
void SetPrefsLangage();

} // namespace AutoLangModule
