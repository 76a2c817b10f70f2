/*
 * Loads libcups once per process and finds the functions the program calls through it. defines
 * tells a function of libcups itself from one reached through a library it uses, by comparing the
 * base of the object that holds the found address with the one recorded for cupsGetDests.
 */
#include "platform/print/CupsLibrary.h"

#include "platform/system/RuntimeLibrary.h"

const CupsLibrary *CupsLibrary::get()
{
    static const CupsLibrary *cups = []() -> const CupsLibrary * {
        void *library = RuntimeLibrary::open("libcups.so.2");
        if (!library)
            return nullptr;
        static CupsLibrary loaded;
        const auto find = [library](auto &function, const char *name) {
            return RuntimeLibrary::find(library, function, name);
        };
        const bool found = find(loaded.getDests, "cupsGetDests")
            && find(loaded.getNamedDest, "cupsGetNamedDest")
            && find(loaded.getDest, "cupsGetDest")
            && find(loaded.copyDest, "cupsCopyDest")
            && find(loaded.freeDests, "cupsFreeDests")
            && find(loaded.getPPD, "cupsGetPPD")
            && find(loaded.printFile, "cupsPrintFile")
            && find(loaded.setPasswordCB2, "cupsSetPasswordCB2")
            && find(loaded.lastErrorString, "cupsLastErrorString");
        // dladdr gives the base of the object that holds getDests; it is kept as m_base for
        // defines.
        Dl_info where{};
        if (!found || !dladdr(reinterpret_cast<void *>(loaded.getDests), &where))
            return nullptr;
        loaded.m_handle = library;
        loaded.m_base = where.dli_fbase;
        return &loaded;
    }();
    return cups;
}

bool CupsLibrary::defines(const char *function) const
{
    // A lookup through the library's handle also finds what the libraries it uses define.
    void *address = dlsym(m_handle, function);
    Dl_info where{};
    // An unresolved name or an unknown address gives false; equal bases mean libcups itself holds
    // it.
    return address && dladdr(address, &where) && where.dli_fbase == m_base;
}

void CupsLibrary::refusePasswordsOnThisThread() const
{
    // The callback answers every prompt with null, so no password is given.
    setPasswordCB2([](const char *, http_t *, const char *, const char *, void *) -> const char * { return nullptr; },
                   nullptr);
}
