#include "platform/system/DetachedWork.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
std::atomic<int> runningWork{0};
} // namespace

void DetachedWork::start(std::function<void()> work)
{
    // Counted before the thread exists: a main that returns right after start sees it.
    ++runningWork;
    try {
        std::thread([work = std::move(work)]() mutable {
            work();
            // What the work holds (a connection's answer, a library's objects) goes while it
            // still counts.
            work = nullptr;
            --runningWork;
        }).detach();
    } catch (...) {
        --runningWork;
        throw;
    }
}

int DetachedWork::running()
{
    return runningWork.load();
}

int DetachedWork::returnFromMain(int exitCode)
{
    if (runningWork.load() == 0)
        return exitCode;
    std::fflush(nullptr);
    ::_exit(exitCode);
}
