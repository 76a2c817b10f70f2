#pragma once
// The operating system's name and version, as the About box shows them.
#include <QString>

namespace SystemInformationMBS {

// "Debian GNU/Linux 12 (bookworm)"; the kernel's name when the system names itself not.
QString OSName();
// The system's version and the kernel's: "12 (linux 6.1.0-18-amd64)".
QString OSVersionString();

} // namespace SystemInformationMBS
