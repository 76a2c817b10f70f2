// Prints what the automatic language gives under this process's system locale, so that a
// test can run it with another LANG: the constant's text, the number and the flag.
#include "localisation/AutoLangModule.h"

#include <cstdio>

int main()
{
    const QString constant = AutoLangModule::kAutoLangage();
    const qint32 langage = AutoLangModule::GetAutomaticLangage();
    std::printf("%s %d %d\n", qPrintable(constant), int(langage), int(AutoLangModule::Automatic));
    return 0;
}
