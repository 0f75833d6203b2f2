/*
 * Registers the defaults commands in the command table and adapts each call and reply to the
 * defaults functions. file_types and make_default are registered as Blocking and open_terminal as
 * Main. Each handler reads the process environment and the running executable itself.
 */
#include "defaults/defaults.h"
#include "defaults/desktop_id.h"
#include "defaults/file_types.h"
#include "defaults/groups.h"
#include "defaults/make_default.h"
#include "defaults/terminal.h"

namespace kelvara::defaults {

void register_commands(CommandTable& table) {
  table.add("file_types", Runs::Blocking, file_types_command);
  table.add("make_default", Runs::Blocking, make_default_command);
  table.add("open_terminal", Runs::Main, open_terminal_command);
}

void file_types_command(App&, const Call&, const Reply& reply) {
  std::vector<FileTypeGroupSpec> groups = file_type_groups();
  reply.resolve(default_apps_state(process_env(), running_executable(), groups));
}

void make_default_command(App&, const Call& call, const Reply& reply) {
  auto exts = arg_strings(call, "exts", reply);
  // When the argument is not there, the handler ends without sending a reply of its own.
  if (!exts) return;
  std::vector<std::string> picked = requested_extensions(*exts, file_type_groups());
  // If no requested extension survives filtering, an empty outcome with a null reason resolves,
  // and the worker is not called.
  if (picked.empty()) {
    reply.resolve({{"done", Json::array()}, {"kept", Json::array()}, {"reason", nullptr}});
    return;
  }
  Result<Json> outcome = make_default_worker(process_env(), running_executable(), picked);
  if (outcome)
    reply.resolve(*outcome);
  else
    reply.reject(outcome.error);
}

void open_terminal_command(App&, const Call& call, const Reply& reply) {
  auto path = arg_string(call, "path", reply);
  if (!path) return;
  Result<pid_t> started = open_terminal_in(process_env(), running_executable(), *path);
  if (started)
    reply.resolve(nullptr);
  else
    reply.reject(started.error);
}

}  // namespace kelvara::defaults
