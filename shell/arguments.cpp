/*
 * Reads command arguments from a call whose payload holds either a JSON value or raw bytes. When
 * an argument is absent or unusable, each reader returns nothing and has already rejected the
 * reply, so callers only need to return.
 */
#include <string>

#include "shell/commands.h"
#include "shell/dispatch.h"

namespace kelvara {
std::optional<Json> arg_json(const Call& call, std::string_view key, const Reply& reply) {
  const Json* args = std::get_if<Json>(&call.payload);
  if (!args) {
    reply.reject("Command " + call.name + " takes the argument " + std::string(key) +
                 ", but the call used a bytes payload.");
    return std::nullopt;
  }
  // Arguments that are not an object are treated like a missing key.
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

namespace commands {

std::optional<Json> arg_object(const Call& call, std::string_view key, const Reply& reply) {
  std::optional<Json> value = arg_json(call, key, reply);
  if (!value) return std::nullopt;
  if (!value->is_object()) {
    // Builds the library's type_error 302, so the rejection reads like the library's own type
    // errors, for example "type must be object, but is array".
    auto error = nlohmann::detail::type_error::create(
        302, "type must be object, but is " + std::string(value->type_name()), &*value);
    reply.reject("The argument " + std::string(key) + " of command " + call.name +
                 " is not valid: " + error.what());
    return std::nullopt;
  }
  return value;
}

std::optional<Bytes> arg_bytes(const Call& call, const Reply& reply) {
  // Returns a copy of the payload bytes.
  if (const Bytes* bytes = std::get_if<Bytes>(&call.payload)) return *bytes;
  reply.reject("Command " + call.name +
               " takes a bytes payload, but the call used named arguments.");
  return std::nullopt;
}

std::optional<std::string> arg_header(const Call& call, std::string_view name, const Reply& reply) {
  auto it = call.headers.find(std::string(name));
  if (it != call.headers.end()) return it->second;
  // A missing header gets the same wording as a missing named argument.
  reply.reject("Command " + call.name + " needs the argument " + std::string(name) + ".");
  return std::nullopt;
}

}  // namespace commands
}  // namespace kelvara
