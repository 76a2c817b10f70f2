#pragma once
// The print library's functions that this program defines itself, in front of the
// library's, so that Qt's print support is answered from what the print server said a
// moment ago rather than waiting for the server on the window's thread (see
// PrintServerSnapshot.h): cupsGetDests, cupsGetNamedDest, cupsGetPPD and cupsPrintFile.
// They are the calls of Qt 6.4's CUPS print plug-in that reach the server; every other
// function of the library it calls only reads what it was given (ppd*, cupsGetOption,
// cupsFreeDests...). The program exports them (platform/CMakeLists.txt), so that the loader
// binds the plug-in's calls to them rather than to the library's.
//
// This is a contract with the installed plug-in, and it is checked twice:
// - PrintPluginContractTest reads the installed plug-in's imports (what
//     readelf --dyn-syms -W <Qt plugins>/printsupport/libcupsprintersupport.so | grep UND
//   shows) and fails on a function of the library that may reach the server and is not
//   stood in for here: after a Qt update, or with another print back-end, run it (it needs
//   no print server and no root). A new function goes either into kindOf()'s list of those
//   that reach no server (read the library's source first: anything that sends a request,
//   connects, or takes a lock a request holds reaches it) or gets a stand-in here, answered
//   from the snapshot, and its name in the exports;
// - unansweredImports(), before each dialog: a build that does not export these functions,
//   or a plug-in bound to the library's own, is seen at run time, and the dialog is not
//   shown (the application says there is no printer) rather than holding the window.
#include <QStringList>

#include <string_view>

namespace CupsStandIns {

enum class Kind {
    StoodIn,       // defined here, answered from the snapshot in force
    Local,         // reads only what it is given, or the process's own settings
    ReachesServer, // may send a request to the print server and wait for its answer
};

// What a function of the print library is to this program.
Kind kindOf(std::string_view function);

// The calls of the loaded objects that use the print library which would reach the print
// server, one line each ("object: function, why"): a function stood in for here whose
// calls go elsewhere, or one that reaches the server and is not stood in for. Empty when
// every call the print support makes is answered from the snapshot or reaches no server.
QStringList unansweredImports();

// The loaded objects that use the print library (Qt's print plug-in once it is loaded).
QStringList printLibraryUsers();

} // namespace CupsStandIns
