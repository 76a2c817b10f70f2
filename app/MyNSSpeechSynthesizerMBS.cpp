/*
 * Constructs the synthesizer by passing the voice identifier and parent unchanged to
 * NSSpeechSynthesizerMBS.
 */
#include "app/MyNSSpeechSynthesizerMBS.h"

namespace Velantoris {

MyNSSpeechSynthesizerMBS::MyNSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent)
    : NSSpeechSynthesizerMBS(voiceIdentifier, parent)
{
}

} // namespace Velantoris
