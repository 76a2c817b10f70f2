#pragma once
// A library loaded at its first use rather than with the program, for what nothing at
// start-up needs: its header gives the types, and the user keeps a table of the functions
// it calls, found here.
#include <dlfcn.h>

namespace RuntimeLibrary {

// Opens the library for the rest of the process; null when it is not installed.
inline void *open(const char *soname)
{
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Points `function` at the library's function of that name; false when it has none.
template <typename Function>
bool find(void *library, Function &function, const char *name)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace RuntimeLibrary
