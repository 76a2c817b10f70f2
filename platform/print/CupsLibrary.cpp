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
            && find(loaded.printFile, "cupsPrintFile");
        return found ? &loaded : nullptr;
    }();
    return cups;
}
