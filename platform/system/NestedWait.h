#pragma once
// A wait on the GUI thread for what another thread or another process does (the print
// server's answer, the printer it makes, the sound server's connection): an event loop runs
// inside the command that waits, so that the windows are still drawn and the answers come
// in, and a server that never answers holds that command up to its time limit, nothing more.
//
// Meanwhile the user's input that would start something (a key, a click, the wheel) is held
// back, so that no command starts again underneath the one that waits. Two requests go
// through: a window's close and the Quit command (the action whose menu role is QuitRole),
// for a quit must never be lost. Their handlers are therefore called inside a wait, and must
// expect it: App's quit handling abandons the waits, so that the command that waited ends
// at once, and puts the close off until that command is over.
// (Qt's own way of holding input back, ExcludeUserInputEvents, would keep them too, and
// hand them over after the wait, often to a window that a message box then blocks, which
// drops them.) GUI thread only.
//
//     QEventLoop loop;
//     ... connect the answer and a time limit to loop.quit() ...
//     NestedWait::run(loop);
class QEventLoop;

class NestedWait {
public:
    // Runs the loop until it is quit, or the waits are abandoned; false when abandoned (now
    // or before it began): the caller then waits no more.
    static bool run(QEventLoop &loop);
    // Ends every wait running now, and makes each one begun later end at once, until
    // resume(): nobody wants what they wait for any more.
    static void abandon();
    static void resume();
    static bool abandoned();
    // A wait is running.
    static bool running();
    // The level of the event loop that was running when the outermost wait began: the loop
    // that delivered the command that waits (0: none, as during the start-up).
    static int outerLoopLevel();
};
