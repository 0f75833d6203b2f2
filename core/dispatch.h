// The program's own commands: the table, argument readers and the router.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "call.h"
#include "command_table.h"
#include "reply.h"

namespace kelvara {

// Answers false for a name it does not know; otherwise the call has been
// answered, rejected or handed to a task.
bool invoke_handler(App& app, const Call& call, const Reply& reply);

// Argument readers: on failure they reject the reply with the contract's
// wording and answer nullopt.
std::optional<std::string> arg_string(const Call& call, std::string_view key, const Reply& reply);
std::optional<bool> arg_bool(const Call& call, std::string_view key, const Reply& reply);
std::optional<Json> arg_json(const Call& call, std::string_view key, const Reply& reply);
std::optional<std::vector<std::string>> arg_strings(const Call& call, std::string_view key,
                                                    const Reply& reply);

// Any typed argument; a value of another type rejects with the reader's text.
template <typename T>
std::optional<T> arg_as(const Call& call, std::string_view key, const Reply& reply) {
  std::optional<Json> value = arg_json(call, key, reply);
  if (!value) return std::nullopt;
  try {
    return value->get<T>();
  } catch (const Json::exception& e) {
    reply.reject("The argument " + std::string(key) + " of command " + call.name +
                 " is not valid: " + e.what());
    return std::nullopt;
  }
}

// "plugin:<name>|<command>" handlers, registered by the windowing layer.
// The grant is the matched one (for its scope).
using PluginHandler = std::function<void(App&, const Call&, const Reply&, const Grant*)>;

class PluginRegistry {
 public:
  void add(std::string key, PluginHandler handler);
  const PluginHandler* find(std::string_view key) const;

 private:
  std::map<std::string, PluginHandler, std::less<>> handlers_;
};

// After the sender check: ACL for plugin commands, then the plugin or the
// dispatcher; "Command {} not found" otherwise.
void route_call(App& app, const PluginRegistry& plugins, const Call& call, const Reply& reply,
                bool local_page);

inline constexpr std::string_view kNotYet = "This build cannot do that yet.";

}  // namespace kelvara
