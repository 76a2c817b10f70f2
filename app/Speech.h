#pragma once
// The scripted reading: reads a script "text$pause$text$pause$..." aloud through the main
// window's synthesizer, segment by segment, with the given pause (seconds) after each one,
// until the script is used up or Stop is pressed.
//
// It lives on the GUI thread, like the widgets and the synthesizer it drives: Run() starts
// the reading and returns at once, and every wait (for the end of a segment's speech, for a
// pause) is a timer or the synthesizer's end-of-speech event, so the event loop runs
// throughout. The application creates one and never starts it.
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace Velantoris {

class Speech : public QObject {
    Q_OBJECT
public:
    explicit Speech(QObject *parent = nullptr);

    qint32 Start = 0; // reading position in the script, counted from 1 (0 counts as 1)
    QString StrInit;  // the script

    // Starts reading the script; nothing happens while a reading is under way.
    void Run();
    bool isRunning() const { return m_running; }

    // The pause of a segment in sixtieths of a second; 0 (no wait) for a pause that is not
    // positive, not a number, or too long to count in an Int32.
    static qint32 PauseTicks(double seconds);

Q_SIGNALS:
    // The reading has ended (script used up, Stop, or nothing to read).
    void finished();

protected:
    virtual void Event_Run();

private:
    void step(void (Speech::*part)());
    void nextSegment();
    void whileSpeaking();
    void afterSpeaking();
    void whilePausing();
    void end();

    bool m_running = false;
    bool m_speaking = false;     // a segment was handed to the synthesizer and is not over
    QTimer m_turn;               // the next look at the synthesizer or the pause
    QElapsedTimer m_pauseClock;
    qint64 m_pauseMs = 0;
    QMetaObject::Connection m_speechEnded;
};

} // namespace Velantoris
