#pragma once
// The attributes of one installed voice of the speech synthesizer.
#include <QString>
#include <QtGlobal>

struct NSVoiceMBS {
    QString Name;       // the voice's name, as the synthesizer shows it
    QString Identifier; // what setVoice and the synthesizer's constructor take
    qint32 Age = 0;     // 0 when not given
    QString Gender;     // "Male", "Female", or empty when not given
    QString DemoText;   // may be empty
    QString Language;   // the voice's first language, e.g. "en-gb"
};
