/*
 * Reads named arguments from a call's JSON payload. The reply is rejected, with the command and
 * key named, when the payload is bytes, is not an object or lacks the key. The typed readers go
 * through arg_as, which adds a rejection when the value has the wrong type.
 */
#include <string>

#include "core/dispatch.h"

namespace kelvara {
std::optional<Json> arg_json(const Call& call, std::string_view key, const Reply& reply) {
  const Json* args = std::get_if<Json>(&call.payload);
  if (!args) {
    reply.reject("Command " + call.name + " takes the argument " + std::string(key) +
                 ", but the call used a bytes payload.");
    return std::nullopt;
  }
  // A JSON payload that is not an object falls through to the missing-argument rejection.
  if (args->is_object()) {
    auto it = args->find(key);
    if (it != args->end()) return *it;
  }
  reply.reject("Command " + call.name + " needs the argument " + std::string(key) + ".");
  return std::nullopt;
}

std::optional<std::string> arg_string(const Call& call, std::string_view key, const Reply& reply) {
  return arg_as<std::string>(call, key, reply);
}

std::optional<bool> arg_bool(const Call& call, std::string_view key, const Reply& reply) {
  return arg_as<bool>(call, key, reply);
}

std::optional<std::vector<std::string>> arg_strings(const Call& call, std::string_view key,
                                                    const Reply& reply) {
  return arg_as<std::vector<std::string>>(call, key, reply);
}

}  // namespace kelvara
