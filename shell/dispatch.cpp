/*
 * Maps command names from the page to a body and the thread it runs on, then routes each call. A
 * fixed table, built once on first use, gives each name a run mode and a body, and
 * set_command_body swaps a body in place. route_call sends names starting with "plugin:" through
 * the permission check to the plugin registry and every other name to invoke_handler. When nothing
 * matches, the call is rejected with "Command <name> not found".
 */
#include "shell/dispatch.h"

#include "docs/docs.h"
#include "reports/events.h"
#include "reports/support.h"
#include "reports/telemetry.h"
#include "reports/window_errors.h"
#include "shell/commands.h"

namespace kelvara {
namespace {

namespace c = commands;

// The function-local static is built on the first call and shared afterwards; set_command_body
// writes into it, so every later lookup sees a replaced body.
std::array<CommandDef, 25>& table() {
  static std::array<CommandDef, 25> t{{
      {"take_opened_files", Runs::Main, c::take_opened_files},
      {"dev_start", Runs::Main, c::dev_start},
      {"quit_app", Runs::Main, c::quit_app},
      {"title_bar_split", Runs::Main, c::title_bar_split},
      {"set_title_bar_split", Runs::Main, c::set_title_bar_split},
      {"stat_document", Runs::Blocking, docs::stat_document_command},
      {"read_text", Runs::Blocking, docs::read_text_command},
      {"save_part", Runs::Blocking, docs::save_part_command},
      {"document_modified", Runs::Main, docs::document_modified_command},
      {"track", Runs::Blocking, reports::track_command},
      {"telemetry_start", Runs::Blocking, reports::telemetry_start_command},
      {"set_telemetry", Runs::Blocking, reports::set_telemetry_command},
      {"dismiss_telemetry_notice", Runs::Blocking, reports::dismiss_telemetry_notice_command},
      {"report_window_error", Runs::Blocking, reports::report_window_error_command},
      {"report_blocked", Runs::Main, c::report_blocked},
      {"clean_error", Runs::Blocking, reports::clean_error_command},
      {"support_config", Runs::Main, c::support_config},
      {"support_details", Runs::Main, c::support_details},
      {"upload_report_image", Runs::Runtime, reports::upload_report_image_command},
      {"file_types", Runs::Blocking, c::file_types},
      {"make_default", Runs::Blocking, c::make_default},
      {"open_default_settings", Runs::Main, c::open_default_settings},
      {"open_terminal", Runs::Main, c::open_terminal},
      {"whats_new", Runs::Runtime, c::whats_new},
      {"announcements", Runs::Runtime, c::announcements},
  }};
  return t;
}

// Linear search by exact name: the first match wins, and the result is nullptr when the name is
// absent.
CommandDef* find_command(std::string_view name) {
  for (CommandDef& def : table())
    if (def.name == name) return &def;
  return nullptr;
}

}  // namespace

const std::array<CommandDef, 25>& command_table() { return table(); }

void set_command_body(std::string_view name, CommandBody body) {
  if (CommandDef* def = find_command(name)) def->run = body;
}

bool invoke_handler(App& app, const Call& call, const Reply& reply) {
  const CommandDef* def = find_command(call.name);
  if (!def) return false;
  // The body is copied out before posting, so a queued task runs the body that was current at
  // dispatch even if it is replaced meanwhile.
  CommandBody run = def->run;
  switch (def->runs) {
    case Runs::Main:
      run(app, call, reply);
      break;
    case Runs::Runtime:
      // call and reply are captured by value because the task outlives this function; app is
      // captured by reference, so it must outlive the pools.
      app.pools.runtime.post([&app, call, reply, run] { run(app, call, reply); });
      break;
    case Runs::Blocking:
      app.pools.blocking.post([&app, call, reply, run] { run(app, call, reply); });
      break;
  }
  // true only means a table entry was found; Runtime and Blocking bodies answer later from their
  // pool.
  return true;
}

void PluginRegistry::add(std::string key, PluginHandler handler) {
  // A second add under the same key replaces the earlier handler.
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
    // The check uses the call's label and whether the page is local; on refusal the permission's
    // own error text becomes the rejection.
    PermissionResult permission =
        check_command(app.context.permissions, call.name, call.label, local_page);
    if (!permission.allowed) {
      reply.reject(permission.error);
      return;
    }
    // The registry key is the full call name, e.g. "plugin:process|restart", and the grant from
    // the check is handed on.
    if (const PluginHandler* handler = plugins.find(call.name))
      (*handler)(app, call, reply, permission.grant);
    else
      reply.reject(not_found);
    return;
  }
  if (!invoke_handler(app, call, reply)) reply.reject(not_found);
}

}  // namespace kelvara
