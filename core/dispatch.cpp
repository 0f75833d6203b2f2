/*
 * Routes a page's command call. Plugin names pass the permission check and then go to the plugin
 * registry. Other names go to the command table, which runs the body inline or posts it to the
 * runtime or blocking pool. An unknown name on either path gets the same not-found text.
 */
#include "core/dispatch.h"

namespace kelvara {

bool invoke_handler(App& app, const Call& call, const Reply& reply) {
  const CommandDef* def = app.commands.find(call.name);
  if (!def) return false;
  CommandBody run = def->run;
  switch (def->runs) {
    case Runs::Main:
      run(app, call, reply);
      break;
    case Runs::Runtime:
      // call and reply are copied into the task because the caller's references may be gone when
      // the pool runs it. app is captured by reference and must outlive pending work.
      app.pools.runtime.post([&app, call, reply, run] { run(app, call, reply); });
      break;
    case Runs::Blocking:
      app.pools.blocking.post([&app, call, reply, run] { run(app, call, reply); });
      break;
  }
  return true;
}

void PluginRegistry::add(std::string key, PluginHandler handler) {
  handlers_[std::move(key)] = std::move(handler);
}

const PluginHandler* PluginRegistry::find(std::string_view key) const {
  auto it = handlers_.find(key);
  return it == handlers_.end() ? nullptr : &it->second;
}

void route_call(App& app, const PluginRegistry& plugins, const Call& call, const Reply& reply,
                bool local_page) {
  const std::string not_found = "Command " + call.name + " not found";
  if (call.name.starts_with("plugin:")) {
    PermissionResult permission =
        check_command(app.context.permissions, call.name, call.label, local_page);
    if (!permission.allowed) {
      reply.reject(permission.error);
      return;
    }
    if (const PluginHandler* handler = plugins.find(call.name))
      (*handler)(app, call, reply, permission.grant);
    else
      reply.reject(not_found);
    return;
  }
  if (!invoke_handler(app, call, reply)) reply.reject(not_found);
}

}  // namespace kelvara
