#include "platform/system/DetachedWork.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

void DetachedWork::start(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
}

int DetachedWork::returnFromMain(int exitCode)
{
    std::fflush(nullptr);
    ::_exit(exitCode);
}
