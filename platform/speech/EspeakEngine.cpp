#include "platform/speech/EspeakEngine.h"

#include "platform/speech/SpeechAudioStream.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <chrono>
#include <dlfcn.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <future>
#include <optional>
#include <thread>

// Details of each utterance are debug messages, off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcSpeech, "velantoris.speech", QtInfoMsg)

namespace {

// Length of the sound buffers espeak-ng hands to the callback: short, so that the first
// clause reaches the output at once and an abort is seen within a few milliseconds.
constexpr int kCallbackBufferMs = 20;
// A synthesis that has not handed over a single buffer for this long is stuck (its output
// no longer reads, or espeak-ng hangs): its stream is aborted, which ends it at the next
// callback.
constexpr auto kStallLimit = std::chrono::seconds(5);
// After an abort (a stall, or the process quitting), the end of the message is awaited this
// long; then the message is abandoned, so that it can hold up neither the next utterance
// nor the end of the process.
constexpr auto kAbortedEndLimit = std::chrono::milliseconds(1000);
// Quitting waits this long for the worker; a worker still busy then is left to the end of
// the process.
constexpr int kQuitWaitMs = 1500;

QString &dataPathOverride()
{
    static QString path;
    return path;
}

EspeakEngine *s_engine = nullptr;

// espeak-ng, with its audio libraries, is loaded by the engine's making rather than with
// the program: nothing before the first window speaks, and loading it costs a good part of
// the start.
struct Espeak {
    decltype(&espeak_ng_InitializePath) ng_InitializePath = nullptr;
    decltype(&espeak_ListVoices) ListVoices = nullptr;
    decltype(&espeak_Initialize) Initialize = nullptr;
    decltype(&espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&espeak_Synth) Synth = nullptr;
    decltype(&espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&espeak_GetCurrentVoice) GetCurrentVoice = nullptr;
    decltype(&espeak_Terminate) Terminate = nullptr;

    // The library, loaded once per process; null when it is not installed.
    static const Espeak *get()
    {
        static const Espeak *espeak = [] () -> const Espeak * {
            void *library = RuntimeLibrary::open("libespeak-ng.so.1");
            if (!library) {
                qCWarning(lcSpeech) << "espeak-ng could not be loaded:" << dlerror();
                return nullptr;
            }
            static Espeak loaded;
            const auto find = [library](auto &function, const char *name) {
                return RuntimeLibrary::find(library, function, name);
            };
            if (!find(loaded.ng_InitializePath, "espeak_ng_InitializePath")
                || !find(loaded.ListVoices, "espeak_ListVoices")
                || !find(loaded.Initialize, "espeak_Initialize")
                || !find(loaded.SetSynthCallback, "espeak_SetSynthCallback")
                || !find(loaded.Synth, "espeak_Synth")
                || !find(loaded.SetVoiceByName, "espeak_SetVoiceByName")
                || !find(loaded.GetCurrentVoice, "espeak_GetCurrentVoice")
                || !find(loaded.Terminate, "espeak_Terminate")) {
                qCWarning(lcSpeech) << "espeak-ng lacks a function it should have";
                return nullptr;
            }
            return &loaded;
        }();
        return espeak;
    }
};

// espeak-ng reads its text up to the first NUL and takes control character 1 as the start
// of an embedded command (speed, pitch, volume...). Text from a document or the clipboard
// is spoken as plain text, so every control character except tab and line ends becomes a
// space.
bool isControl(char16_t u)
{
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F);
}

QString plainText(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result) {
        if (isControl(c.unicode()))
            c = u' ';
    }
    return result;
}

// Long texts go to espeak-ng in pieces, so that the first sound never waits for the whole
// text to be converted and copied, and memory stays small. A piece ends at a sentence end
// when its second half has one, else at a space, else anywhere but inside a surrogate pair.
constexpr qsizetype kPieceLength = 16 * 1024;

qsizetype pieceEnd(const QString &text, qsizetype from)
{
    const qsizetype limit = from + kPieceLength;
    if (limit >= text.size())
        return text.size();
    const qsizetype floor = from + kPieceLength / 2;
    for (qsizetype i = limit; i > floor; --i) {
        const QChar c = text.at(i - 1);
        if ((c == u'.' || c == u'!' || c == u'?' || c == u'\n') && text.at(i).isSpace())
            return i;
    }
    for (qsizetype i = limit; i > floor; --i) {
        if (text.at(i - 1).isSpace())
            return i;
    }
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

QString genderText(unsigned char gender)
{
    switch (gender) {
    case 1:
        return QStringLiteral("Male");
    case 2:
        return QStringLiteral("Female");
    default:
        return QString();
    }
}

} // namespace

struct EspeakEngine::Job {
    QString text;
    QString voice;
    std::shared_ptr<SpeechAudioStream> stream;     // null for a voice check
    std::shared_ptr<std::promise<bool>> voiceLoaded; // set for a voice check
};

struct EspeakCallbacks {
    static int synthesized(short *samples, int count, espeak_EVENT *events)
    {
        bool terminated = false;
        // Every event of the list carries the token the piece was queued with.
        const quintptr piece = events ? quintptr(events->user_data) : 0;
        for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            if (e->type == espeakEVENT_MSG_TERMINATED)
                terminated = true;
        }
        return s_engine ? s_engine->onSynthesized(piece, samples, count, terminated) : 1;
    }
};

EspeakEngine &EspeakEngine::instance()
{
    // The engine is shut down when the application ends, not only with the process: the
    // application's process ends without the clean-up of its statics. An engine whose worker
    // could not be stopped is left as it is: its threads may still use it.
    static struct Holder {
        EspeakEngine *engine = new EspeakEngine;
        Holder()
        {
            qAddPostRoutine([] { instance().shutDown(); });
        }
        ~Holder()
        {
            if (engine->shutDown())
                delete engine;
        }
    } holder;
    return *holder.engine;
}

void EspeakEngine::startMaking()
{
    // The engine is a function's static: a concurrent instance() waits for this one.
    DetachedWork::start([] { instance(); });
}

void EspeakEngine::loadLibraryAhead()
{
    DetachedWork::start([] { Espeak::get(); });
}

void EspeakEngine::setDataPath(const QString &espeakDataPath)
{
    dataPathOverride() = espeakDataPath;
}

EspeakEngine::EspeakEngine()
{
    // Only the voice files are read here. Initialising espeak-ng makes its audio library
    // probe an output device, which waits for the sound server (for half a minute when the
    // server accepts and does not answer), although our audio never goes through it: that
    // happens on the worker, before it takes its first job.
    const QByteArray path = dataPathOverride().toLocal8Bit();
    // Without the library there is no voice, as with a library that finds none.
    const Espeak *espeak = Espeak::get();
    if (espeak)
        espeak->ng_InitializePath(path.isEmpty() ? nullptr : path.constData());

    // espeak-ng lists the voices without their variants (and without mbrola voices).
    if (const espeak_VOICE **list = espeak ? espeak->ListVoices(nullptr) : nullptr) {
        for (const espeak_VOICE **v = list; *v; ++v) {
            NSVoiceMBS voice;
            voice.Name = QString::fromUtf8((*v)->name);
            voice.Identifier = QString::fromUtf8((*v)->identifier);
            voice.Age = (*v)->age;
            voice.Gender = genderText((*v)->gender);
            // A list of (priority byte, language) pairs: the first language follows the
            // first priority byte.
            if ((*v)->languages && (*v)->languages[0] != 0)
                voice.Language = QString::fromUtf8((*v)->languages + 1);
            m_voiceIndex.insert(voice.Identifier, m_voices.size());
            m_voices.append(voice);
        }
    }
    if (m_voices.isEmpty()) {
        qCWarning(lcSpeech) << "espeak-ng lists no voice; nothing can be spoken";
        return;
    }

    // espeak-ng's own default is the voice it finds under the name "en" (its voice file
    // "gmw/en"); fall back on the first voice listed.
    for (const NSVoiceMBS &voice : std::as_const(m_voices)) {
        if (voice.Identifier.section(u'/', -1) == u"en") {
            m_defaultVoice = voice.Identifier;
            break;
        }
    }
    if (m_defaultVoice.isEmpty())
        m_defaultVoice = m_voices.first().Identifier;

    m_worker = QThread::create([this, path] {
        initialise(path);
        runWorker();
    });
    m_worker->setObjectName(QStringLiteral("SpeechSynthesis"));
    m_worker->start();
}

void EspeakEngine::initialise(const QByteArray &path)
{
    // Without data espeak-ng would end the process unless told not to.
    // The engine has voices, so the library is there.
    const Espeak *espeak = Espeak::get();
    const int rate = espeak->Initialize(AUDIO_OUTPUT_RETRIEVAL, kCallbackBufferMs,
                                        path.isEmpty() ? nullptr : path.constData(),
                                        espeakINITIALIZE_DONT_EXIT);
    std::unique_lock lock(m_mutex);
    if (rate != kSampleRate) {
        qCWarning(lcSpeech) << "espeak-ng could not be initialised (rate" << rate
                            << "); nothing can be spoken";
        m_failed = true;
        return;
    }
    m_initialised = true;
    s_engine = this;
    espeak->SetSynthCallback(&EspeakCallbacks::synthesized);
}

bool EspeakEngine::shutDown()
{
    if (!m_worker)
        return true;
    bool starting;
    {
        std::unique_lock lock(m_mutex);
        starting = !m_initialised && !m_failed;
        m_quit = true;
        if (m_current)
            m_current->abort();
        for (const Job &job : std::as_const(m_jobs)) {
            if (job.stream)
                job.stream->abort();
        }
        m_jobAvailable.notify_all();
        m_messageEnded.notify_all();
    }
    // espeak-ng's start-up cannot be cut short, and it waits up to half a minute for a sound
    // server that accepts and never answers: the worker stops once it is over, if the
    // process has not ended by then.
    if (starting)
        return false;
    if (!m_worker->wait(QDeadlineTimer(kQuitWaitMs))) {
        qCWarning(lcSpeech) << "the speech worker did not stop; left to the end of the process";
        return false;
    }
    delete m_worker;
    m_worker = nullptr;
    // espeak-ng's own thread is joined here, unless it hangs in a message given up.
    if (m_initialised && !m_abandoned)
        Espeak::get()->Terminate();
    s_engine = nullptr;
    return true;
}

EspeakEngine::~EspeakEngine() = default;

void EspeakEngine::synthesize(const QString &text, const QString &voiceIdentifier,
                              std::shared_ptr<SpeechAudioStream> stream)
{
    std::unique_lock lock(m_mutex);
    if (!m_worker || m_failed) {
        stream->finishWriting();
        return;
    }
    m_jobs.append(Job{text, voiceIdentifier, std::move(stream), nullptr});
    m_jobAvailable.notify_one();
}

bool EspeakEngine::loadVoice(const QString &identifier, int timeoutMs)
{
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> loaded = promise->get_future();
    {
        std::unique_lock lock(m_mutex);
        if (!m_worker || m_failed)
            return false;
        m_jobs.append(Job{QString(), identifier, nullptr, promise});
        m_jobAvailable.notify_one();
    }
    if (loaded.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return false;
    return loaded.get();
}

void EspeakEngine::loadVoiceAhead(const QString &voiceIdentifier)
{
    std::unique_lock lock(m_mutex);
    if (!m_worker || m_failed)
        return;
    // Nobody waits for the outcome: the utterance that follows reports a voice refused.
    m_jobs.append(Job{QString(), voiceIdentifier.isEmpty() ? m_defaultVoice : voiceIdentifier, nullptr,
                      std::make_shared<std::promise<bool>>()});
    m_jobAvailable.notify_one();
}

bool EspeakEngine::waitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !m_busy && m_jobs.isEmpty(); });
}

void EspeakEngine::runWorker()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobAvailable.wait(lock, [this] { return m_quit || m_failed || !m_jobs.isEmpty(); });
            if (m_quit || m_failed)
                break;
            job = m_jobs.takeFirst();
            m_busy = true;
        }
        if (job.voiceLoaded)
            job.voiceLoaded->set_value(applyVoice(job.voice));
        else
            speak(job);
        std::unique_lock lock(m_mutex);
        m_busy = false;
        if (m_jobs.isEmpty())
            m_idle.notify_all();
    }
    std::unique_lock lock(m_mutex);
    for (const Job &job : std::as_const(m_jobs)) {
        if (job.stream)
            job.stream->finishWriting();
        if (job.voiceLoaded)
            job.voiceLoaded->set_value(false);
    }
    m_jobs.clear();
}

void EspeakEngine::speak(const Job &job)
{
    SpeechAudioStream &stream = *job.stream;
    // An utterance cut off before its turn came is not synthesized at all.
    if (!stream.isAborted()) {
        const QString voice = job.voice.isEmpty() ? m_defaultVoice : job.voice;
        if (!applyVoice(voice))
            qCWarning(lcSpeech) << "espeak-ng did not take the voice" << voice;
        const QString &text = job.text;
        qCDebug(lcSpeech) << "synthesis starts," << text.size() << "characters";
        for (qsizetype from = 0; from < text.size() && !stream.isAborted();) {
            const qsizetype to = pieceEnd(text, from);
            if (!synthesizePiece(job.stream, plainText(QStringView(text).mid(from, to - from))))
                break;
            from = to;
        }
        qCDebug(lcSpeech) << "synthesis ended";
    }
    stream.finishWriting();
}

bool EspeakEngine::synthesizePiece(const std::shared_ptr<SpeechAudioStream> &stream,
                                   const QString &piece)
{
    const QByteArray utf8 = piece.toUtf8();
    quintptr token = 0;
    {
        std::unique_lock lock(m_mutex);
        token = ++m_pieceToken;
        m_current = stream;
        m_messageTerminated = false;
        m_lastProgress = std::chrono::steady_clock::now();
    }
    unsigned int message = 0;
    const espeak_ERROR queued = Espeak::get()->Synth(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                                     POS_CHARACTER, 0, espeakCHARS_UTF8, &message,
                                                     reinterpret_cast<void *>(token));
    std::unique_lock lock(m_mutex);
    if (queued != EE_OK) {
        qCWarning(lcSpeech) << "espeak-ng refused the text, error" << queued;
        m_current.reset();
        return false;
    }
    // espeak-ng reports the end of every message, also when the callback aborted it; but a
    // synthesis that no longer moves is aborted, and one that then still does not end is
    // given up, rather than waited for without end.
    std::optional<std::chrono::steady_clock::time_point> abortedAt;
    while (!m_messageTerminated) {
        const auto now = std::chrono::steady_clock::now();
        if (!abortedAt && (m_quit || stream->isAborted() || now - m_lastProgress > kStallLimit)) {
            if (!m_quit && !stream->isAborted())
                qCWarning(lcSpeech) << "synthesis stalled; the utterance is cut off";
            stream->abort();
            abortedAt = now;
        }
        if (abortedAt && now - *abortedAt > kAbortedEndLimit) {
            qCWarning(lcSpeech) << "espeak-ng did not end an aborted message; it is given up";
            m_abandoned = true;
            break;
        }
        m_messageEnded.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_current.reset();
    return true;
}

bool EspeakEngine::applyVoice(const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    if (identifier == m_loadedVoice)
        return true;
    // espeak-ng first looks the name up as a voice file under its data folder, so the
    // identifiers it lists ("gmw/en", "sit/yue-Latn-jyutping") select exactly that voice.
    const Espeak *espeak = Espeak::get();
    const bool taken = espeak->SetVoiceByName(identifier.toUtf8().constData()) == EE_OK;
    const espeak_VOICE *current = espeak->GetCurrentVoice();
    const bool ok = taken && current && current->identifier
                    && identifier == QString::fromUtf8(current->identifier);
    qCDebug(lcSpeech) << "voice" << identifier << (ok ? "loaded" : "refused");
    m_loadedVoice = ok ? identifier : QString();
    return ok;
}

int EspeakEngine::onSynthesized(quintptr piece, const short *samples, int count,
                                bool messageTerminated)
{
    std::shared_ptr<SpeechAudioStream> stream;
    {
        std::unique_lock lock(m_mutex);
        // A message given up earlier is stopped as soon as it moves again, and its end
        // must not be taken for the end of the piece now awaited.
        if (piece != m_pieceToken)
            return 1;
        m_lastProgress = std::chrono::steady_clock::now();
        if (messageTerminated) {
            m_messageTerminated = true;
            m_messageEnded.notify_all();
            return 0;
        }
        stream = m_current;
    }
    // Returning 1 is what stops espeak-ng within a message; espeak_Cancel does not.
    if (!stream || stream->isAborted())
        return 1;
    if (samples && count > 0
        && !stream->write(reinterpret_cast<const char *>(samples), qsizetype(count) * 2))
        return 1;
    std::unique_lock lock(m_mutex);
    m_lastProgress = std::chrono::steady_clock::now();
    return 0;
}
