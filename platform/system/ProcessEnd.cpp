#include "platform/system/ProcessEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
std::atomic<void (*)()> libraryExitSteps{nullptr};
std::atomic<bool> ending{false};
thread_local bool endingOnThisThread = false;
} // namespace

int ProcessEnd::endProcess(int exitCode)
{
    std::fflush(nullptr);
    ::_exit(exitCode);
}

void ProcessEnd::setLibraryExitSteps(void (*steps)())
{
    libraryExitSteps = steps;
}

// Every library's exit() (ProcessEnd.h says why). An exit() from within the steps ends the
// process at once; one from another thread meanwhile waits for this one to end it.
extern "C" void exit(int status) noexcept
{
    if (!endingOnThisThread) {
        if (ending.exchange(true)) {
            for (;;)
                ::pause();
        }
        endingOnThisThread = true;
        if (void (*steps)() = libraryExitSteps.load())
            steps();
    }
    ProcessEnd::endProcess(status);
}
