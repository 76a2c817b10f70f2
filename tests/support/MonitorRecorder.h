#pragma once
// Records what the test sound server plays, to check that a sound was heard and when it
// stopped. It runs `parecord --device=<monitor> --latency-msec=20 <file.wav>` on the null
// sink's monitor, stops it with SIGINT (parecord then completes the WAV file) and measures
// the recording in 10 ms windows: peak amplitude, how long it is loud, where the sound
// starts and ends.
//
//     MonitorRecorder recorder;             // "ci_null.monitor" unless told otherwise
//     QVERIFY2(recorder.start(), qPrintable(recorder.errorString()));
//     ... play something ...
//     QVERIFY2(recorder.stop(), qPrintable(recorder.errorString()));
//     QVERIFY(recorder.peakAmplitude() > 3000);
//     QVERIFY(recorder.nonSilentMs() >= 300);
//
// An idle null sink may deliver nothing to its monitor for a while (up to about 2 s), so
// start() waits until samples arrive before it returns, and a recording should be judged by
// its amplitude and loud length rather than by its duration.
//
// parecord's stream keeps the output awake: a server that suspends idle outputs
// (module-suspend-on-idle) never does so while it records. To hear the first sound after the
// output slept, startLettingOutputSleep() records in this process instead, on a stream that
// does not keep the output from suspending; it gets samples only while the output is awake.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <signal.h>
#include <sys/types.h>

#include "platform/sound/PulseLibrary.h"
#include "platform/system/RuntimeLibrary.h"

class MonitorRecorder {
public:
    // A window is loud when a sample in it reaches this magnitude (of 32768): about -40 dBFS,
    // far above the exact zeros of an idle null sink.
    static constexpr int kDefaultThreshold = 330;
    static constexpr int kWindowMs = 10;

    explicit MonitorRecorder(const QString &device = QStringLiteral("ci_null.monitor"))
        : m_device(device)
    {
    }
    ~MonitorRecorder()
    {
        m_stream.reset();
        if (m_process.state() != QProcess::NotRunning) {
            interrupt();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(1000);
            }
        }
    }
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    // Starts recording into a new file and waits (up to waitMs) until samples arrive.
    // False when parecord could not run; a monitor still silent after waitMs is not an
    // error (receivedData() tells).
    bool start(int waitMs = 4000)
    {
        m_windows.clear();
        m_error.clear();
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        m_file = m_dir.filePath(QStringLiteral("monitor-%1.wav").arg(++m_count));
        m_process.setProgram(QStringLiteral("parecord"));
        m_process.setArguments({QStringLiteral("--device=") + m_device,
                                QStringLiteral("--latency-msec=20"), m_file});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("parecord did not start: ") + m_process.errorString();
            return false;
        }
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running
               && !receivedData())
            QThread::msleep(10);
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("parecord ended: ")
                      + QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        return true;
    }

    // Starts recording in this process, on a stream that lets the output sleep
    // (PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND), and returns once the stream is connected. The
    // server wakes a sleeping output for a new stream, this one too, but lets it sleep again
    // after its idle time, the recording going on; then only what is played wakes it.
    // Samples come only while the output is awake, so the time it slept is not in the
    // recording. False when libpulse, the server or the device is not there within waitMs.
    bool startLettingOutputSleep(int waitMs = 5000)
    {
        m_windows.clear();
        m_error.clear();
        m_file.clear();
        auto stream = std::make_unique<StreamRecording>();
        if (!stream->start(m_device, QDeadlineTimer(waitMs), &m_error))
            return false;
        m_stream = std::move(stream);
        return true;
    }

    // True once samples have reached the file beyond its header.
    bool receivedData() const { return QFileInfo(m_file).size() > 44 + 4096; }

    // Stops the recording (SIGINT) and reads the file; false when it cannot be read.
    bool stop(int waitMs = 5000)
    {
        if (m_stream) {
            const QByteArray samples = m_stream->finish();
            m_stream.reset();
            m_rate = StreamRecording::kRate;
            m_channels = StreamRecording::kChannels;
            measure(samples.constData(), samples.size() / (2 * m_channels));
            return true;
        }
        if (m_process.state() != QProcess::NotRunning) {
            interrupt();
            if (!m_process.waitForFinished(waitMs)) {
                m_process.kill();
                m_process.waitForFinished(1000);
            }
        }
        return analyse();
    }

    QString errorString() const { return m_error; }
    QString fileName() const { return m_file; }
    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }

    qint64 durationMs() const { return qint64(m_windows.size()) * kWindowMs; }
    // Largest sample magnitude of the recording, 0 to 32768.
    int peakAmplitude() const
    {
        return m_windows.isEmpty() ? 0 : *std::max_element(m_windows.cbegin(), m_windows.cend());
    }
    // Total length of the loud windows.
    qint64 nonSilentMs(int threshold = kDefaultThreshold) const
    {
        return std::count_if(m_windows.cbegin(), m_windows.cend(),
                             [threshold](int peak) { return peak >= threshold; })
               * qint64(kWindowMs);
    }
    // Start of the first loud window, -1 when there is none.
    qint64 firstSoundMs(int threshold = kDefaultThreshold) const
    {
        for (qsizetype i = 0; i < m_windows.size(); ++i) {
            if (m_windows.at(i) >= threshold)
                return i * kWindowMs;
        }
        return -1;
    }
    // End of the last loud window, -1 when there is none.
    qint64 lastSoundEndMs(int threshold = kDefaultThreshold) const
    {
        for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
            if (m_windows.at(i) >= threshold)
                return (i + 1) * kWindowMs;
        }
        return -1;
    }
    // From the start of the first loud window to the end of the last one.
    qint64 soundSpanMs(int threshold = kDefaultThreshold) const
    {
        const qint64 first = firstSoundMs(threshold);
        return first < 0 ? 0 : lastSoundEndMs(threshold) - first;
    }
    // The stretches of sound, [start, end) in ms: loud windows joined across silences
    // shorter than minGapMs (the short stops inside a word).
    QList<QPair<qint64, qint64>> soundRuns(qint64 minGapMs, int threshold = kDefaultThreshold) const
    {
        QList<QPair<qint64, qint64>> runs;
        for (qsizetype i = 0; i < m_windows.size(); ++i) {
            if (m_windows.at(i) < threshold)
                continue;
            const qint64 start = i * kWindowMs;
            if (!runs.isEmpty() && start - runs.last().second < minGapMs)
                runs.last().second = start + kWindowMs;
            else
                runs.append({start, start + kWindowMs});
        }
        return runs;
    }
    // Silence at the end of the recording, after the last loud window.
    qint64 trailingSilenceMs(int threshold = kDefaultThreshold) const
    {
        const qint64 last = lastSoundEndMs(threshold);
        return last < 0 ? durationMs() : durationMs() - last;
    }

private:
    // A record stream of this process's own, on a libpulse loop of its own.
    class StreamRecording {
    public:
        static constexpr int kRate = 44100;
        static constexpr int kChannels = 2;

        ~StreamRecording() { finish(); }

        bool start(const QString &device, QDeadlineTimer deadline, QString *error)
        {
            m_pa = PulseLibrary::get();
            void *library = RuntimeLibrary::open("libpulse.so.0");
            if (!m_pa || !library || !RuntimeLibrary::find(library, m_connectRecord, "pa_stream_connect_record")
                || !RuntimeLibrary::find(library, m_setReadCallback, "pa_stream_set_read_callback")
                || !RuntimeLibrary::find(library, m_peek, "pa_stream_peek")
                || !RuntimeLibrary::find(library, m_drop, "pa_stream_drop")) {
                *error = QStringLiteral("libpulse cannot be loaded");
                return false;
            }
            m_loop = m_pa->threaded_mainloop_new();
            if (!m_loop || m_pa->threaded_mainloop_start(m_loop) < 0) {
                *error = QStringLiteral("no libpulse loop");
                return false;
            }
            m_started = true;
            m_pa->threaded_mainloop_lock(m_loop);
            const bool ready = connect(device, deadline, error);
            m_pa->threaded_mainloop_unlock(m_loop);
            return ready;
        }

        // Ends the recording; what it received.
        QByteArray finish()
        {
            if (!m_loop)
                return {};
            if (m_started)
                m_pa->threaded_mainloop_lock(m_loop);
            if (m_stream) {
                m_setReadCallback(m_stream, nullptr, nullptr);
                m_pa->stream_disconnect(m_stream);
                m_pa->stream_unref(m_stream);
                m_stream = nullptr;
            }
            if (m_context) {
                m_pa->context_disconnect(m_context);
                m_pa->context_unref(m_context);
                m_context = nullptr;
            }
            if (m_started) {
                m_pa->threaded_mainloop_unlock(m_loop);
                m_pa->threaded_mainloop_stop(m_loop);
            }
            m_pa->threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            return m_samples;
        }

    private:
        // Locked.
        bool connect(const QString &device, QDeadlineTimer deadline, QString *error)
        {
            m_context = m_pa->context_new(m_pa->threaded_mainloop_get_api(m_loop), "MonitorRecorder");
            if (!m_context || m_pa->context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
                *error = QStringLiteral("no connection to the sound server");
                return false;
            }
            if (!waitFor(deadline, [this] {
                    const pa_context_state_t state = m_pa->context_get_state(m_context);
                    return state == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(state) ? 0 : -1;
                })) {
                *error = QStringLiteral("the sound server does not answer");
                return false;
            }
            const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(kRate), uint8_t(kChannels)};
            m_stream = m_pa->stream_new(m_context, "monitor", &spec, nullptr);
            if (!m_stream) {
                *error = QStringLiteral("no record stream");
                return false;
            }
            m_setReadCallback(m_stream, &StreamRecording::onReadable, this);
            // Fragments of 20 ms, as parecord's --latency-msec=20.
            pa_buffer_attr attr;
            attr.maxlength = uint32_t(-1);
            attr.tlength = uint32_t(-1);
            attr.prebuf = uint32_t(-1);
            attr.minreq = uint32_t(-1);
            attr.fragsize = uint32_t(kRate / 50 * kChannels * 2);
            const QByteArray name = device.toUtf8();
            if (m_connectRecord(m_stream, name.constData(), &attr,
                                pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND))
                    < 0
                || !waitFor(deadline, [this] {
                       const pa_stream_state_t state = m_pa->stream_get_state(m_stream);
                       return state == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(state) ? 0 : -1;
                   })) {
                *error = QStringLiteral("cannot record ") + device;
                return false;
            }
            return true;
        }

        // Locked: polls until `ready` says 1 (ready) or -1 (failed), or the deadline passed.
        template <typename Ready>
        bool waitFor(QDeadlineTimer deadline, Ready ready)
        {
            for (;;) {
                const int now = ready();
                if (now != 0)
                    return now > 0;
                if (deadline.hasExpired())
                    return false;
                m_pa->threaded_mainloop_unlock(m_loop);
                QThread::msleep(5);
                m_pa->threaded_mainloop_lock(m_loop);
            }
        }

        // Loop thread, locked.
        static void onReadable(pa_stream *stream, size_t, void *data)
        {
            auto *self = static_cast<StreamRecording *>(data);
            const void *bytes = nullptr;
            size_t size = 0;
            while (self->m_peek(stream, &bytes, &size) == 0 && size > 0) {
                if (bytes)
                    self->m_samples.append(static_cast<const char *>(bytes), qsizetype(size));
                else
                    self->m_samples.append(qsizetype(size), '\0'); // a hole in the stream
                self->m_drop(stream);
            }
        }

        const PulseLibrary *m_pa = nullptr;
        decltype(&pa_stream_connect_record) m_connectRecord = nullptr;
        decltype(&pa_stream_set_read_callback) m_setReadCallback = nullptr;
        decltype(&pa_stream_peek) m_peek = nullptr;
        decltype(&pa_stream_drop) m_drop = nullptr;
        pa_threaded_mainloop *m_loop = nullptr;
        bool m_started = false;
        pa_context *m_context = nullptr;
        pa_stream *m_stream = nullptr;
        QByteArray m_samples; // 16-bit little-endian, interleaved; under the loop's lock
    };

    void interrupt()
    {
        const qint64 pid = m_process.processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGINT);
    }

    // Reads the 16-bit PCM WAV file into per-window peaks.
    bool analyse()
    {
        m_windows.clear();
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read ") + m_file;
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
            m_error = QStringLiteral("not a WAV file: ") + m_file;
            return false;
        }
        qsizetype pos = 12;
        qsizetype dataStart = -1;
        qsizetype dataLength = 0;
        int bits = 0;
        m_rate = 0;
        m_channels = 0;
        while (pos + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(pos, 4);
            const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
            const qsizetype body = pos + 8;
            if (id == "fmt " && body + 16 <= bytes.size()) {
                const quint16 format = qFromLittleEndian<quint16>(bytes.constData() + body);
                m_channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
                m_rate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
                bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
                if (format != 1 && format != 0xFFFE)
                    bits = 0;
            } else if (id == "data") {
                // A file cut short leaves a size of 0 or more than is there: take the rest.
                dataStart = body;
                dataLength = (size == 0 || body + qsizetype(size) > bytes.size())
                                 ? bytes.size() - body
                                 : qsizetype(size);
                break;
            }
            pos = body + qsizetype(size) + (size & 1);
        }
        if (dataStart < 0 || bits != 16 || m_channels <= 0 || m_rate <= 0) {
            m_error = QStringLiteral("unsupported WAV file (16-bit PCM expected): ") + m_file;
            return false;
        }
        measure(bytes.constData() + dataStart, dataLength / (2 * m_channels));
        return true;
    }

    // 16-bit little-endian samples of m_channels interleaved, into per-window peaks.
    void measure(const char *samples, qsizetype frames)
    {
        m_windows.clear();
        const qsizetype windowFrames = std::max<qsizetype>(1, qsizetype(m_rate) * kWindowMs / 1000);
        for (qsizetype first = 0; first < frames; first += windowFrames) {
            const qsizetype end = std::min(frames, first + windowFrames);
            int peak = 0;
            for (qsizetype i = first * m_channels; i < end * m_channels; ++i) {
                const int value = qFromLittleEndian<qint16>(samples + 2 * i);
                peak = std::max(peak, std::abs(value));
            }
            m_windows.append(peak);
        }
    }

    QString m_device;
    QTemporaryDir m_dir;
    QString m_file;
    int m_count = 0;
    QProcess m_process;
    QString m_error;
    int m_rate = 0;
    int m_channels = 0;
    QList<int> m_windows; // peak magnitude of each window
    std::unique_ptr<StreamRecording> m_stream; // startLettingOutputSleep's recording
};
