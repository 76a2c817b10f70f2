#include "controls/TFont.h"

void TFont::Init()
{
    Name = QStringLiteral("System");
    Size = 0;
    Bold = false;
    Italic = false;
    UnderLine = false;
    Colour = QColor(0, 0, 0);
}
