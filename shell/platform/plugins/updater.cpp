// plugin:updater — registered with the other plugins; checking, downloading
// and installing are not built yet.
#include "shell/platform/plugins/plugin_args.h"

namespace kelvara::platform {

void register_updater_plugin(PluginRegistry& registry) {
  for (const char* command : {"check", "download", "install", "download_and_install"}) {
    registry.add(std::string("plugin:updater|") + command,
                 [](App&, const Call&, const Reply& reply, const Grant*) {
                   reply.reject(std::string(kNotYet));
                 });
  }
}

}  // namespace kelvara::platform
