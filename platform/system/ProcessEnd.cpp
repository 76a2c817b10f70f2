#include "platform/system/ProcessEnd.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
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
// process at once; one from another thread meanwhile waits for this one to end it, and past
// ProcessEnd::OtherExitWaitMs ends it itself: steps held up beyond their deadlines (by a
// wait for that very thread, say) never keep the process alive.
extern "C" void exit(int status) noexcept
{
    if (!endingOnThisThread) {
        if (ending.exchange(true)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ProcessEnd::OtherExitWaitMs));
            ProcessEnd::endProcess(status);
        }
        endingOnThisThread = true;
        if (void (*steps)() = libraryExitSteps.load())
            steps();
    }
    ProcessEnd::endProcess(status);
}
