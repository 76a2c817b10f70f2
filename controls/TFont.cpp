/*
 * Resets a text-style record to the controls' plain style and passes its class name and version to
 * the family's check.
 */
#include "controls/TFont.h"

#include "controls/FamilyVersion.h"

void TFont::Init()
{
    Name = QStringLiteral("System");
    Size = 0;
    Bold = false;
    Italic = false;
    UnderLine = false;
    Colour = QColor(0, 0, 0);
}

void TFont::CheckVersion()
{
    FamilyVersion::CheckVersion(QStringLiteral("TFont"), QString::fromLatin1(kVersion));
}
