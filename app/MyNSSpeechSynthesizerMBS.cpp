#include "app/MyNSSpeechSynthesizerMBS.h"

#include "app/MW.h"

#include <QLabel>

namespace Velantoris {

MyNSSpeechSynthesizerMBS::MyNSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent)
    : NSSpeechSynthesizerMBS(voiceIdentifier, parent)
{
}

void MyNSSpeechSynthesizerMBS::Event_didFinishSpeaking(bool finished)
{
    ::MW()->Infos()->setText(finished ? QStringLiteral("Lecture terminée.")
                                      : QStringLiteral("Lecture interrompue."));
}

} // namespace Velantoris
