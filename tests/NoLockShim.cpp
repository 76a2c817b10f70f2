// Put before the C library (LD_PRELOAD) in a save's process: every flock fails as it does
// on a network home without a lock daemon (ENOLCK).
#include <cerrno>

extern "C" int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}
