// A print back-end built apart from the program, for the tests of the print plug-in's
// contract: it uses the print library, and loaded with RTLD_DEEPBIND its calls go to the
// library's own functions rather than the program's stand-ins (as a plug-in's would in a
// build that does not export them). One of its calls, cupsGetJobs, waits for the print
// server and has no stand-in at all. Nothing calls these functions: what matters is what
// the object imports and where the loader bound it.
#include <cups/cups.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern "C" int misboundDestinations()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    cupsFreeDests(count, dests);
    return count;
}

extern "C" int misboundJobs()
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs(&jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    return count;
}
