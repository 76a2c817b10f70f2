#pragma once
// How the process ends: one way, at once, whoever ends it: the output flushed, the process
// ended with its exit code, without the libraries' exit-time clean-up (static destructors,
// atexit handlers). That clean-up would free what a thread nobody waits for may still be
// using inside a library (DetachedWork.h says which threads, and why).
//
// A library may end the process itself with exit(): Qt's X11 platform does when the
// display's server goes away ("The X11 connection broke"), from the event loop. exit()
// would run that clean-up under the application's threads, and the application object's
// end would never come. So the program defines exit() itself, exported so that the loader
// binds every library's call to it (as the print library's functions in
// platform/print/CupsStandIns.h): it runs the steps the application object set for such an
// end, what its own end does for the user as far as that needs no display, and ends the
// process as above with the code exit() was given. Being exit() itself, it comes before
// every exit-time handler, whenever that was registered: a handler of our own registered
// with atexit() or on_exit() would run after those of every library loaded, and of every
// static made, after it (the crypto library of the first signature check, the speech
// engine), and so after their clean-up had begun.
namespace ProcessEnd {

// Ends the process with the exit code, the output flushed, without the exit-time clean-up.
// main calls it once everything it made is gone; it never returns.
//
//     int main(int argc, char **argv)
//     {
//         return ProcessEnd::endProcess(runTheApplication(argc, argv));
//     }
[[noreturn]] int endProcess(int exitCode);

// What a library's exit() does first, on the thread that called it; null for nothing. The
// application object sets it as it starts and takes it back as it ends. Every wait in the
// steps has a deadline of its own, and they are over long before OtherExitWaitMs.
void setLibraryExitSteps(void (*steps)());

// How long an exit() from another thread while the steps run waits for them to end the
// process before it ends it itself, with its own exit code.
constexpr int OtherExitWaitMs = 8000;

} // namespace ProcessEnd
