#include "localisation/DivivBasic.h"

namespace DivivBasic {
qint32 Langage = 0;
} // namespace DivivBasic
