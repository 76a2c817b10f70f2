/*
 * Reads the system's name and version from QSysInfo, falling back to the kernel's when the product
 * gives none.
 */
#include "platform/system/SystemInformationMBS.h"

#include <QSysInfo>

namespace SystemInformationMBS {

QString OSName()
{
    const QString pretty = QSysInfo::prettyProductName();
    return pretty.isEmpty() ? QSysInfo::kernelType() : pretty;
}

QString OSVersionString()
{
    const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    const QString product = QSysInfo::productVersion();
    // An empty or "unknown" product version leaves the kernel text alone, e.g. "linux 6.1.0".
    if (product.isEmpty() || product == QLatin1String("unknown"))
        return kernel;
    return product + QStringLiteral(" (") + kernel + QLatin1Char(')');
}

} // namespace SystemInformationMBS
