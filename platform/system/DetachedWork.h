#pragma once
// Work on a thread that nobody waits for: a question to a print server, which may never
// answer, or a library loaded ahead. The application never waits for such a thread, not
// even to end: the process may end while one still runs.
//
// Ending the process the usual way (returning from main) runs every library's exit-time
// clean-up, which frees what a thread still inside that library is using: the print
// library's TLS set-up, torn down under a printer query still connecting, corrupts the
// heap. A thread is inside its library until its own thread-local clean-up is over too (the
// print library closes its encrypted connection there, and may wait for a server that does
// not answer), and libraries run threads of their own. So main ends through
// ProcessEnd::endProcess once the application object is gone, always: the output flushed,
// the process ended with the exit code, without the exit-time clean-up (the system frees
// everything with the process); a library's exit() ends it the same way (ProcessEnd.h).
// What a user relies on is done before, while the application object ends.
//
// The threads of the process, and how its end treats them:
// - started here: the print server's questions (the default page setup, the printers before
//   Page Setup and Print, a page description), the speech engine's making and the loading
//   of espeak-ng are not waited for; a print job is given three seconds as the application
//   object ends.
// - the speech engine's worker, and espeak-ng's own thread: stopped when the application
//   object ends, for a bounded time, and not waited for while espeak-ng still starts (it
//   waits up to half a minute for a sound server that accepts and never answers).
// - the volume setter's thread: the volume asked for last is set, and the thread ended, when
//   the application object ends; waited for half a second at most, then left to itself.
// - a sound client's set-up thread and libpulse's loop thread: ended with the client (the
//   click's and the speech's clients go with the application object).
// - the font configuration's reading: waited for before the first text is measured.
// - the pictures decoded ahead: waited for where used, dropped with the application object.
// - the update framework's loading ahead: waited for where it is used, else not at all. Its
//   signature check is not waited for (it only reads; a Cancel or the updater's end drops
//   its verdict); the saving of a checked update into the Downloads folder is stopped and
//   waited for when the updater goes, before the application object, two seconds at most.
//   The framework and the crypto library stay loaded until the process ends.
// - Qt's and the libraries' own threads (a transfer's, a name lookup's): left to them.
//
//     DetachedWork::start([shared] { ... ask the server, post the answer ... });
//     ...
//     int main(int argc, char **argv)
//     {
//         return ProcessEnd::endProcess(runTheApplication(argc, argv)); // all made there gone
//     }
#include <functional>

namespace DetachedWork {
// Runs the work on a thread of its own, detached. Throws std::system_error when no thread
// can be started; the work is then dropped, never run.
void start(std::function<void()> work);
} // namespace DetachedWork
