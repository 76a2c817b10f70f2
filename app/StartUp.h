#pragma once
// How the process starts: the start-up routine and the main routine around the event loop.
namespace Velantoris {
class App;

// Creates the menu bar, binds the menu handlers and creates the main window (which fills
// its voice list as it opens).
void StartUpRoutine(App &app);

// The whole process: framework, start-up routine, the application's Open event, the event
// loop. Returns the exit status.
int Main(int argc, char **argv);
} // namespace Velantoris
