#pragma once
// Work on a thread that nobody waits for: a question to a print server, which may never
// answer, or a library loaded ahead. The application never waits for such a thread, not
// even to end: the process may end while one still runs.
//
// Ending the process the usual way (returning from main) runs every library's exit-time
// clean-up, which frees what a thread still running inside that library is using: the
// print library's TLS set-up, torn down under a printer query still connecting, corrupts
// the heap. So main ends through returnFromMain, which skips that clean-up while any such
// work runs (the system frees everything with the process anyway).
//
//     DetachedWork::start([shared] { ... ask the server, post the answer ... });
//     ...
//     int main(int argc, char **argv)
//     {
//         return DetachedWork::returnFromMain(runTheApplication(argc, argv)); // all made there gone
//     }
#include <functional>

namespace DetachedWork {
// Runs the work on a thread of its own, detached; it counts as running until the work and
// what it holds are gone.
void start(std::function<void()> work);
// How many of them are running.
int running();
// What main returns: the exit code itself when no detached work runs. Otherwise the output
// is flushed and the process ends here with that code, without the exit-time clean-up.
int returnFromMain(int exitCode);
} // namespace DetachedWork
