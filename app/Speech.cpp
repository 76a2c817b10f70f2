#include "app/Speech.h"

#include "app/DivivMabo.h"
#include "app/MW.h"
#include "app/MyNSSpeechSynthesizerMBS.h"
#include "platform/system/Exceptions.h"
#include "platform/system/GuardedApplication.h"
#include "platform/system/NumberFormat.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <cmath>
#include <limits>

namespace Velantoris {

namespace {
// How often a running reading looks at the synthesizer while it speaks: the end-of-speech
// event usually comes first.
constexpr int kSpeakingLookMs = 20;
// The longest single timer wait; longer pauses are waited out in several.
constexpr qint64 kLongestWaitMs = 3600 * 1000;
} // namespace

Speech::Speech(QObject *parent)
    : QObject(parent)
{
    m_turn.setSingleShot(true);
    m_turn.setTimerType(Qt::PreciseTimer);
}

qint32 Speech::PauseTicks(double seconds)
{
    const double ticks = seconds * 60.0;
    if (!std::isfinite(ticks) || ticks <= 0 || ticks > double(std::numeric_limits<qint32>::max()))
        return 0;
    return static_cast<qint32>(std::llround(ticks));
}

void Speech::Run()
{
    if (m_running)
        return;
    m_running = true;
    step(&Speech::Event_Run);
}

void Speech::step(void (Speech::*part)())
{
    // A failure ends the reading (and is reported as any handler's), so that it can be
    // started again.
    Guard::call([this, part] {
        try {
            (this->*part)();
        } catch (...) {
            end();
            throw;
        }
    });
}

void Speech::Event_Run()
{
    if (StrInit.isEmpty())
        return end();
    notNil(notNil(::MW())->TB())->setPlainText(StrInit);
    nextSegment();
}

void Speech::nextSegment()
{
    Velantoris::MW *mw = notNil(::MW());
    double pause = 0;
    QString text;
    if (!DivivMabo::FindDelay(Start, pause, text) || mw->Abort)
        return end();
    m_pauseMs = qint64(PauseTicks(pause)) * 1000 / 60;
    // The end of this segment's speech is the main thing to wait for; the timer looks
    // again now and then, as speech that never started sends no such event.
    QObject::disconnect(m_speechEnded);
    m_speechEnded = connect(notNil(mw->MacSpeech), &NSSpeechSynthesizerMBS::didFinishSpeaking, this,
                            [this](bool) {
                                if (m_speaking)
                                    step(&Speech::whileSpeaking);
                            });
    m_speaking = true;
    mw->Dis(text);
    m_turn.disconnect();
    connect(&m_turn, &QTimer::timeout, this, [this] { step(&Speech::whileSpeaking); });
    whileSpeaking();
}

void Speech::whileSpeaking()
{
    Velantoris::MW *mw = notNil(::MW());
    if (mw->IsSpeaking() && !mw->Abort) {
        mw->ShowInfos(DivivMabo::StrLectureOn);
        m_turn.start(kSpeakingLookMs);
        return;
    }
    m_turn.stop();
    m_speaking = false;
    afterSpeaking();
}

void Speech::afterSpeaking()
{
    QObject::disconnect(m_speechEnded);
    Velantoris::MW *mw = notNil(::MW());
    mw->StopSpeaking();
    mw->ShowInfos(QStringLiteral("Lecture interrompue."));
    m_pauseClock.start();
    m_turn.disconnect();
    connect(&m_turn, &QTimer::timeout, this, [this] { step(&Speech::whilePausing); });
    whilePausing();
}

void Speech::whilePausing()
{
    const qint64 left = m_pauseMs - m_pauseClock.elapsed();
    if (left > 0) {
        m_turn.start(int(std::min(left, kLongestWaitMs)));
        return;
    }
    // A turn of the event loop before the next segment.
    m_turn.disconnect();
    connect(&m_turn, &QTimer::timeout, this, [this] { step(&Speech::nextSegment); });
    m_turn.start(0);
}

void Speech::end()
{
    QObject::disconnect(m_speechEnded);
    m_turn.stop();
    m_turn.disconnect();
    m_speaking = false;
    m_running = false;
    Q_EMIT finished();
}

} // namespace Velantoris

namespace DivivMabo {

namespace {
// Selects characters [from, to] of the hidden text area (counted from 1) and reads them back.
QString selectPiece(QPlainTextEdit *tb, qint32 from, qint32 to)
{
    QTextCursor cursor(tb->document());
    cursor.setPosition(from - 1);
    cursor.setPosition(std::max(from - 1, to), QTextCursor::KeepAnchor);
    tb->setTextCursor(cursor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}
} // namespace

bool FindDelay(qint32 &start, double &pause, QString &text)
{
    QPlainTextEdit *tb = notNil(notNil(::MW())->TB());
    const QString script = tb->toPlainText();
    const qint32 n = qint32(script.size());
    if (start < 1)
        start = 1;
    text.clear();
    bool found = true;
    qint32 q = 0;
    if (start <= n) {
        const qint32 p = qint32(script.indexOf(QLatin1Char('$'), start - 1)) + 1;
        if (p > 0) {
            text = selectPiece(tb, start, p - 1);
            start = p + 1;
            q = start <= n ? qint32(script.indexOf(QLatin1Char('$'), start - 1)) + 1 : 0;
            if (q <= 0)
                found = false;
        } else {
            found = false;
            text = selectPiece(tb, start, n);
        }
    } else {
        found = false;
    }
    if (found) {
        pause = NumberFormat::CDbl(selectPiece(tb, start, q - 1));
        start = q + 1;
        return true;
    }
    pause = 0;
    if (!text.isEmpty()) {
        start = n + 1;
        return true;
    }
    return false;
}

} // namespace DivivMabo
