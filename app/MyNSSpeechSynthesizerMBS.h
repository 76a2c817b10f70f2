#pragma once
// The synthesizer object through which the main window speaks everything: every utterance
// ends by writing the status line.
#include "platform/NSSpeechSynthesizerMBS.h"

namespace Velantoris {

class MyNSSpeechSynthesizerMBS : public NSSpeechSynthesizerMBS {
    Q_OBJECT
public:
    explicit MyNSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent = nullptr);

protected:
    void Event_didFinishSpeaking(bool finished) override;
};

} // namespace Velantoris
