#pragma once
// The synthesizer object through which the main window speaks everything; the window
// handles the end of each utterance (MW::MacSpeech_didFinishSpeaking).
#include "platform/speech/NSSpeechSynthesizerMBS.h"

namespace Velantoris {

class MyNSSpeechSynthesizerMBS : public NSSpeechSynthesizerMBS {
    Q_OBJECT
public:
    explicit MyNSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent = nullptr);
};

} // namespace Velantoris
