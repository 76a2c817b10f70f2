#pragma once
// The interface language and the shared texts of the current language.
#include <QString>
#include <QtGlobal>

namespace DivivBasic {

// 0 English, 1 French, 2 German; any other value passes unchanged and sets no text.
extern qint32 Langage;

} // namespace DivivBasic
