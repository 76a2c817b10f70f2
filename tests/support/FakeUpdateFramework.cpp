// A stand-in for the update framework's library, built into a bundle folder of the tests'
// own: it creates updaters that only count the checks asked of them, so that the driver's
// tests see what the application asks without any network. The counters are read through
// the library's exported symbols.
#include "platform/sparkle/UpdaterPlugin.h"

#include <cstdlib>
#include <string>

extern "C" {
Q_DECL_EXPORT int fakeUpdaterCount = 0;
Q_DECL_EXPORT int fakeCheckCount = 0;
Q_DECL_EXPORT int fakeInformationCheckCount = 0;
Q_DECL_EXPORT char fakeInfoFilePath[4096] = {0};
}

namespace {
class CountingUpdater : public UpdaterPlugin::Updater {
public:
    void checkForUpdates() override { ++fakeCheckCount; }
    void checkForUpdateInformation() override { ++fakeInformationCheckCount; }
    void abandonWork() override {}
};
} // namespace

extern "C" Q_DECL_EXPORT UpdaterPlugin::Updater *velantorisCreateUpdater(const UpdaterPlugin::HostInfo &host,
                                                                          UpdaterPlugin::Listener *)
{
    // A framework that cannot make an updater, for the driver's failure path.
    if (std::getenv("FAKE_UPDATER_FAILS"))
        return nullptr;
    ++fakeUpdaterCount;
    const std::string path = host.infoFilePath.toStdString();
    path.copy(fakeInfoFilePath, sizeof fakeInfoFilePath - 1);
    return new CountingUpdater;
}
