// The one symbol the update framework's library exports.
#include "platform/sparkle/SparkleUpdater.h"
#include "platform/sparkle/UpdaterPlugin.h"

#include <type_traits>

// extern "C" keeps the name unmangled and default visibility exports it, so the application can
// resolve it by name.
extern "C" __attribute__((visibility("default"))) UpdaterPlugin::Updater *
velantorisCreateUpdater(const UpdaterPlugin::HostInfo &host, UpdaterPlugin::Listener *listener)
{
    return new SparkleFramework::SparkleUpdater(host, listener);
}

// Fails to compile when this signature drifts from UpdaterPluginFactory.
static_assert(std::is_same_v<decltype(&velantorisCreateUpdater), UpdaterPluginFactory>,
              "the exported factory must have the type the application resolves");
