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
#include <signal.h>
#include <sys/types.h>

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

    // True once samples have reached the file beyond its header.
    bool receivedData() const { return QFileInfo(m_file).size() > 44 + 4096; }

    // Stops the recording (SIGINT) and reads the file; false when it cannot be read.
    bool stop(int waitMs = 5000)
    {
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
        const qsizetype frameBytes = 2 * m_channels;
        const qsizetype frames = dataLength / frameBytes;
        const qsizetype windowFrames = std::max<qsizetype>(1, qsizetype(m_rate) * kWindowMs / 1000);
        const char *samples = bytes.constData() + dataStart;
        for (qsizetype first = 0; first < frames; first += windowFrames) {
            const qsizetype end = std::min(frames, first + windowFrames);
            int peak = 0;
            for (qsizetype i = first * m_channels; i < end * m_channels; ++i) {
                const int value = qFromLittleEndian<qint16>(samples + 2 * i);
                peak = std::max(peak, std::abs(value));
            }
            m_windows.append(peak);
        }
        return true;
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
};
