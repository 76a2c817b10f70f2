#include "platform/system/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

// The library keeps what it reads as its current configuration, the one the GUI's font
// database then starts from.
FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp() { wait(); }

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
