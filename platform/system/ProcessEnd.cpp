#include "platform/system/ProcessEnd.h"

#include "platform/system/DetachedWork.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace {
std::atomic<void (*)()> libraryExitSteps{nullptr};
std::atomic<bool> ending{false};
thread_local bool endingOnThisThread = false;
} // namespace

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
    DetachedWork::returnFromMain(status);
}
