#pragma once
// Qt's own texts (standard buttons, the file, print and page-setup dialogs) in the interface
// language, from the translations that Qt installs beside itself.
#include <QtGlobal>

namespace QtTranslations {

// Installs Qt's translation for the interface language (0 English, 1 French, 2 German) in
// place of the one installed before; English needs none. Another number changes nothing,
// as it changes none of the application's own texts. Without an application, or without
// the translation files, Qt's texts stay English.
void Apply(qint32 langage);

} // namespace QtTranslations
