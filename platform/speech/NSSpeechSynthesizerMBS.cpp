/*
 * The static voice queries read the process-wide EspeakEngine's list, while each object keeps only
 * its chosen voice identifier and hands its utterances to the shared SpeechPlayback, where a new
 * start ends the utterance in progress. startSpeakingString passes a completion callback guarded
 * by a QPointer, so a result that arrives after the object is gone is dropped. deliverFinished
 * calls the virtual handler before it emits the signal. The destructor makes the playback forget
 * the object, so its utterance ends without any notification.
 */
#include "platform/speech/NSSpeechSynthesizerMBS.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpeechPlayback.h"

#include <QPointer>

NSSpeechSynthesizerMBS::NSSpeechSynthesizerMBS(QObject *parent)
    : QObject(parent)
    , m_voice(defaultVoice())
{
}

// Delegating first sets the default voice, so an empty identifier or one that setVoice rejects
// leaves that default in place.
NSSpeechSynthesizerMBS::NSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent)
    : NSSpeechSynthesizerMBS(parent)
{
    if (!voiceIdentifier.isEmpty())
        setVoice(voiceIdentifier);
}

NSSpeechSynthesizerMBS::~NSSpeechSynthesizerMBS()
{
    // existing() rather than instance(): a synthesizer that never spoke does not create the
    // playback just to be destroyed, and forget ends the utterance without notifying the owner.
    if (SpeechPlayback *playback = SpeechPlayback::existing())
        playback->forget(this);
}

qint32 NSSpeechSynthesizerMBS::availableVoicesCount()
{
    return qint32(EspeakEngine::instance().voices().size());
}

QString NSSpeechSynthesizerMBS::availableVoice(qint32 index)
{
    const QList<NSVoiceMBS> &voices = EspeakEngine::instance().voices();
    // Negative or past-the-end indexes give an empty identifier.
    if (index < 0 || index >= voices.size())
        return QString();
    return voices.at(index).Identifier;
}

std::optional<NSVoiceMBS> NSSpeechSynthesizerMBS::attributesForVoice(const QString &identifier)
{
    if (const NSVoiceMBS *voice = EspeakEngine::instance().findVoice(identifier))
        return *voice;
    return std::nullopt;
}

QString NSSpeechSynthesizerMBS::defaultVoice()
{
    return EspeakEngine::instance().defaultVoiceIdentifier();
}

void NSSpeechSynthesizerMBS::setDataPathForTesting(const QString &espeakDataPath)
{
    EspeakEngine::setDataPath(espeakDataPath);
}

bool NSSpeechSynthesizerMBS::setVoice(const QString &identifier)
{
    // Every voice the engine lists is one espeak-ng loads by its identifier; the voice is
    // loaded when an utterance starts, since the engine may be busy with another one now.
    if (!EspeakEngine::instance().hasVoice(identifier))
        return false;
    m_voice = identifier;
    return true;
}

QString NSSpeechSynthesizerMBS::voice() const
{
    return m_voice;
}

void NSSpeechSynthesizerMBS::prepareToSpeak()
{
    // Made now, the playback begins its connection at once.
    SpeechPlayback::instance();
    EspeakEngine::instance().loadVoiceAhead(m_voice);
}

bool NSSpeechSynthesizerMBS::startSpeakingString(const QString &text)
{
    // instance() gives null when there is no application object or when it is called off the
    // application's thread; then nothing starts and no didFinishSpeaking follows.
    SpeechPlayback *playback = SpeechPlayback::instance();
    if (!playback)
        return false;
    QPointer<NSSpeechSynthesizerMBS> self(this);
    return playback->start(
        this, [self](bool finished) {
            if (self)
                self->deliverFinished(finished);
        },
        text, m_voice);
}

void NSSpeechSynthesizerMBS::stopSpeaking()
{
    if (SpeechPlayback *playback = SpeechPlayback::existing())
        playback->stop(this);
}

bool NSSpeechSynthesizerMBS::isSpeaking() const
{
    const SpeechPlayback *playback = SpeechPlayback::existing();
    return playback && playback->isSpeaking(this);
}

void NSSpeechSynthesizerMBS::Event_didFinishSpeaking(bool)
{
}

void NSSpeechSynthesizerMBS::deliverFinished(bool finished)
{
    QPointer<NSSpeechSynthesizerMBS> self(this);
    Event_didFinishSpeaking(finished);
    // The handler may have deleted the object.
    if (self)
        Q_EMIT didFinishSpeaking(finished);
}
