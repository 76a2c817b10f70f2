// The print library's functions that Qt's print support calls to reach the print server,
// defined here in front of the library's; see CupsStandIns.h for the contract and how to
// check it again.
#include "platform/print/CupsStandIns.h"

#include "platform/print/CupsLibrary.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrintServerSnapshot.h"
#include "platform/system/LoadedImports.h"

#include <algorithm>
#include <array>

#include <dlfcn.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern "C" {

int cupsGetDests(cups_dest_t **dests)
{
    if (const PrintServerSnapshot *snapshot = PrintServerSnapshot::inForce())
        return snapshot->copyDests(dests);
    const CupsLibrary *cups = CupsLibrary::get();
    if (!cups) {
        *dests = nullptr;
        return 0;
    }
    return cups->getDests(dests);
}

cups_dest_t *cupsGetNamedDest(http_t *http, const char *name, const char *instance)
{
    const PrintServerSnapshot *snapshot = PrintServerSnapshot::inForce();
    if (snapshot && http == CUPS_HTTP_DEFAULT)
        return snapshot->copyDest(name, instance);
    const CupsLibrary *cups = CupsLibrary::get();
    return cups ? cups->getNamedDest(http, name, instance) : nullptr;
}

const char *cupsGetPPD(const char *name)
{
    if (PrintServerSnapshot *snapshot = PrintServerSnapshot::inForce())
        return snapshot->pageDescriptionFile(name);
    const CupsLibrary *cups = CupsLibrary::get();
    return cups ? cups->getPPD(name) : nullptr;
}

int cupsPrintFile(const char *name, const char *filename, const char *title, int num_options, cups_option_t *options)
{
    if (PrintServerSnapshot *snapshot = PrintServerSnapshot::inForce()) {
        // Sent on a thread of its own; the server's answer is told afterwards. The job's
        // number is not known yet (Qt does not look at it): any positive number says that
        // the document was handed over.
        const std::shared_ptr<PrintJob> job = PrintJob::send(name, filename, title, num_options, options);
        snapshot->handedOver(job);
        return job->refused() ? 0 : 1;
    }
    const CupsLibrary *cups = CupsLibrary::get();
    return cups ? cups->printFile(name, filename, title, num_options, options) : 0;
}

} // extern "C"

namespace CupsStandIns {

namespace {

struct StandIn {
    std::string_view name;
    const void *function;
};

const std::array<StandIn, 4> &standIns()
{
    static const std::array<StandIn, 4> all{{
        {"cupsGetDests", reinterpret_cast<const void *>(&::cupsGetDests)},
        {"cupsGetNamedDest", reinterpret_cast<const void *>(&::cupsGetNamedDest)},
        {"cupsGetPPD", reinterpret_cast<const void *>(&::cupsGetPPD)},
        {"cupsPrintFile", reinterpret_cast<const void *>(&::cupsPrintFile)},
    }};
    return all;
}

// Functions of the library that send nothing to the server: they read what they are given,
// the process's settings, or (httpGetHostname without a connection) the host's own name.
constexpr std::array<std::string_view, 18> kLocal{
    "cupsAddOption", "cupsCopyDest", "cupsFreeDests", "cupsFreeJobs", "cupsFreeOptions", "cupsGetDest",
    "cupsGetOption", "cupsLastError", "cupsLastErrorString", "cupsMarkOptions", "cupsParseOptions",
    "cupsServer", "cupsSetPasswordCB", "cupsSetPasswordCB2", "cupsSetUser", "cupsTempFd",
    "cupsUser", "httpGetHostname",
};

QString whereIs(const void *address)
{
    Dl_info where{};
    if (!address)
        return QStringLiteral("nothing bound");
    if (dladdr(address, &where) && where.dli_fname)
        return QString::fromLocal8Bit(where.dli_fname);
    return QStringLiteral("an unknown place");
}

} // namespace

Kind kindOf(std::string_view function)
{
    for (const StandIn &standIn : standIns()) {
        if (standIn.name == function)
            return Kind::StoodIn;
    }
    // The page descriptions' functions work on a file already fetched.
    if (function.substr(0, 3) == "ppd"
        || std::find(kLocal.begin(), kLocal.end(), function) != kLocal.end())
        return Kind::Local;
    return Kind::ReachesServer;
}

QStringList unansweredImports()
{
    const CupsLibrary *cups = CupsLibrary::get();
    // Without the library nothing that uses it could be loaded.
    if (!cups)
        return {};
    QStringList unanswered;
    for (const LoadedImports::Import &import : LoadedImports::ofObjectsNeeding("libcups.so.2")) {
        if (!cups->defines(import.function.c_str()))
            continue;
        const QString line = QString::fromLocal8Bit(import.object) + QStringLiteral(": ")
            + QString::fromLatin1(import.function);
        switch (kindOf(import.function)) {
        case Kind::Local:
            break;
        case Kind::ReachesServer:
            unanswered.append(line + QStringLiteral(", which may wait for the print server, is not stood in for"));
            break;
        case Kind::StoodIn: {
            const auto standIn = std::find_if(standIns().begin(), standIns().end(),
                                              [&](const StandIn &s) { return s.name == import.function; });
            // A slot not bound yet will be bound as a lookup from the program's scope finds it.
            const void *target = import.boundTo ? import.boundTo : dlsym(RTLD_DEFAULT, import.function.c_str());
            if (target != standIn->function)
                unanswered.append(line + QStringLiteral(" goes to ") + whereIs(target) + QStringLiteral(", not to ours"));
            break;
        }
        }
    }
    unanswered.removeDuplicates();
    return unanswered;
}

QStringList printLibraryUsers()
{
    QStringList users;
    for (const LoadedImports::Import &import : LoadedImports::ofObjectsNeeding("libcups.so.2"))
        users.append(QString::fromLocal8Bit(import.object));
    users.removeDuplicates();
    return users;
}

} // namespace CupsStandIns
