#pragma once
// The speech synthesizer: the installed voices and a synthesizer object that speaks a text
// with one of them, asynchronously, through the default audio output.
//
// Voices are those of libespeak-ng, in its order, known by its identifiers ("gmw/en").
// The engine is shared by the whole process and one utterance plays at a time: starting an
// utterance, from any object, cuts off the one playing. Every utterance that was started
// ends with exactly one didFinishSpeaking on the GUI thread: true when it was spoken to its
// end, false when it was stopped or cut off. An object deleted while speaking falls silent
// and reports nothing. All members are for the GUI thread.
#include "platform/speech/NSVoiceMBS.h"

#include <QObject>
#include <QString>
#include <optional>

class NSSpeechSynthesizerMBS : public QObject {
    Q_OBJECT
public:
    // A synthesizer with the engine's default voice.
    explicit NSSpeechSynthesizerMBS(QObject *parent = nullptr);
    // A synthesizer with the given voice; an empty or unknown identifier leaves the
    // engine's default voice.
    explicit NSSpeechSynthesizerMBS(const QString &voiceIdentifier, QObject *parent = nullptr);
    ~NSSpeechSynthesizerMBS() override;

    // The installed voices, listed once per process.
    static qint32 availableVoicesCount();
    // Identifier of voice i (from 0); empty when out of range.
    static QString availableVoice(qint32 index);
    // The attributes of a voice; nullopt for an unknown identifier.
    static std::optional<NSVoiceMBS> attributesForVoice(const QString &identifier);
    // The identifier of the voice used when none is chosen; empty when there is no voice.
    static QString defaultVoice();

    // Test hook: reads the voices from another espeak-ng data folder (an empty folder means
    // no voice installed). Must be called before anything else of the synthesizer is used
    // in the process; later calls have no effect.
    static void setDataPathForTesting(const QString &espeakDataPath);

    // True when the synthesizer now speaks with that voice (an installed voice's
    // identifier); otherwise the voice is unchanged.
    bool setVoice(const QString &identifier);
    QString voice() const;

    // Makes ready, without waiting for any of it, what the first utterance would otherwise
    // wait for: the audio output's connection to the sound server, and the voice loaded.
    void prepareToSpeak();
    // Starts speaking and returns at once: true when speaking started. False, with no
    // didFinishSpeaking to follow, when there is no voice or no audio output.
    bool startSpeakingString(const QString &text);
    // Stops this object's utterance at once; harmless when it is silent.
    void stopSpeaking();
    bool isSpeaking() const;

Q_SIGNALS:
    void didFinishSpeaking(bool finished);

protected:
    // Called on the GUI thread exactly once per utterance, just before the signal is
    // emitted: true when spoken to its end, false when stopped or cut off by a new utterance.
    virtual void Event_didFinishSpeaking(bool finished);

private:
    void deliverFinished(bool finished);

    QString m_voice;
};
