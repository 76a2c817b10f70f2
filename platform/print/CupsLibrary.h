#pragma once
// libcups, the print library, loaded at its first use rather than with the program: the
// print server is asked only once the window is up. Its headers give the types; every call
// of this program goes through the functions found here, which are the library's own (the
// program puts functions of its own before some of them, see CupsStandIns.h).
#include <cups/cups.h>
#include <cups/ppd.h>

// Part of the print library's functions that Qt's print support calls are deprecated; they
// are the ones Qt uses, and so the ones this program stands in for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

struct CupsLibrary {
    // The library, loaded by the first call of the process and kept to the end; null when it
    // is not installed. Loading it asks no server.
    static const CupsLibrary *get();

    // Whether the function of that name is the library's own (not one of a library it uses).
    bool defines(const char *function) const;

    // On the calling thread, a server that asks for a password is told at once that none is
    // given: the library would otherwise ask for one on the terminal and wait for it (it
    // keeps that question per thread). For the threads of this program that ask the server.
    void refusePasswordsOnThisThread() const;

    decltype(&cupsGetDests) getDests = nullptr;
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsGetDest) getDest = nullptr;
    decltype(&cupsCopyDest) copyDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsGetPPD) getPPD = nullptr;
    decltype(&cupsPrintFile) printFile = nullptr;
    decltype(&cupsSetPasswordCB2) setPasswordCB2 = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;

private:
    void *m_handle = nullptr;
    const void *m_base = nullptr; // where the library lies in memory
};

#pragma GCC diagnostic pop
