#pragma once
// How the process starts: the start-up routine and the main routine around the event loop.
namespace Velantoris {
class App;

// Sets going, on threads of their own, what the start-up needs soon: the speech engine and
// its voices, the first pictures. Call it as soon as the application object exists.
void StartAhead();

// Creates the menu bar, binds the menu handlers, gives the windows their icon and creates
// the main window (which fills
// its voice list as it opens).
void StartUpRoutine(App &app);

// The whole process: framework, start-up routine, the application's Open event, the event
// loop. Once the application is gone it ends the process with the exit status, without the
// libraries' exit-time clean-up (ProcessEnd::endProcess); it never returns.
int Main(int argc, char **argv);
} // namespace Velantoris
