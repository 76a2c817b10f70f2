#pragma once
// The counters of the stand-in update framework (FakeUpdateFramework.cpp), read from the
// library the process loaded. FAKE_UPDATE_BUNDLE is the folder that holds its
// "Sparkle.framework".
#include <QLibrary>
#include <QString>

namespace FakeUpdateFramework {

inline QString bundleFolder() { return QStringLiteral(FAKE_UPDATE_BUNDLE); }
inline QString frameworkFolder() { return bundleFolder() + QStringLiteral("/Sparkle.framework"); }

inline int counter(const char *name)
{
    QLibrary lib(frameworkFolder() + QStringLiteral("/libSparkle.so"));
    auto *value = reinterpret_cast<int *>(lib.resolve(name));
    return value ? *value : -1;
}
inline int updaters() { return counter("fakeUpdaterCount"); }
inline int checks() { return counter("fakeCheckCount"); }
inline int informationChecks() { return counter("fakeInformationCheckCount"); }
inline QString infoFilePath()
{
    QLibrary lib(frameworkFolder() + QStringLiteral("/libSparkle.so"));
    auto *path = reinterpret_cast<const char *>(lib.resolve("fakeInfoFilePath"));
    return path ? QString::fromUtf8(path) : QString();
}

} // namespace FakeUpdateFramework
