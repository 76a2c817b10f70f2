/*
 * Starts each piece of work on a new thread, detached so nothing joins it.
 */
#include "platform/system/DetachedWork.h"

#include <thread>

void DetachedWork::start(std::function<void()> work)
{
    std::thread(std::move(work)).detach();
}
