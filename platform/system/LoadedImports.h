#pragma once
// The functions that the objects loaded into this process import from a given library, and
// where the loader bound each of them: read from the objects' dynamic sections in memory
// (their relocations against named functions, and the slots the loader filled in), so that
// what is checked is what their calls will reach, whatever the files on disk say.
#include <string>
#include <vector>

namespace LoadedImports {

struct Import {
    std::string object;   // the loaded object's file
    std::string function; // the imported function's name
    // Where the object's calls of it go; null where the loader has not bound it yet (lazy
    // binding: it will be bound at the first call).
    const void *boundTo = nullptr;
};

// Every function imported by the loaded objects that name `soname` among the libraries they
// need (the library itself left out).
std::vector<Import> ofObjectsNeeding(const char *soname);

} // namespace LoadedImports
