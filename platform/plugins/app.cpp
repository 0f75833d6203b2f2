// plugin:app — facts about the program.
#include "platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

// The version of this shell layer (it ships with the program).
constexpr const char* kShellVersion = "0.2.1";

using Answer = Json (*)(const App&);

// Wraps an Answer as a handler named "plugin:app|" plus the command. The handler ignores the
// call's arguments and its grant, and always resolves with the value computed from the app.
void add(PluginRegistry& registry, const char* command, Answer answer) {
  registry.add(std::string("plugin:app|") + command,
               [answer](App& app, const Call&, const Reply& reply, const Grant*) {
                 reply.resolve(answer(app));
               });
}

}  // namespace

void register_app_plugin(PluginRegistry& registry) {
  // Captureless lambdas convert to the Answer function pointer. The first three read the loaded
  // config and the rest are constants, with bundle_type always null.
  add(registry, "version", [](const App& app) { return Json(app.context.config.version); });
  add(registry, "name", [](const App& app) { return Json(app.context.config.product_name); });
  add(registry, "identifier", [](const App& app) { return Json(app.context.config.identifier); });
  add(registry, "shell_version", [](const App&) { return Json(kShellVersion); });
  add(registry, "bundle_type", [](const App&) { return Json(nullptr); });
  add(registry, "supports_multiple_windows", [](const App&) { return Json(true); });
}

}  // namespace kelvara::platform
