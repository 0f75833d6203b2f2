// Argument helpers shared by the plugins, on top of the dispatcher's readers.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/dispatch.h"
#include "platform/shell.h"

namespace kelvara::platform {

// The window that sent the call; rejects when it is gone.
inline ShellWindow* calling_window(const Call& call, const Reply& reply) {
  ShellWindow* window = Shell::get().find(call.label);
  if (window == nullptr || window->window == nullptr) {
    reply.reject("There is no window labelled " + call.label + ".");
  }
  return window;
}

// Whether an optional argument is given (present and not null). A bytes
// payload counts as given, so that the reader rejects it.
inline bool arg_given(const Call& call, std::string_view key) {
  const Json* args = std::get_if<Json>(&call.payload);
  if (args == nullptr) return true;
  if (!args->is_object()) return false;
  const auto it = args->find(key);
  return it != args->end() && !it->is_null();
}

// Rejects with the argument form for a value outside the accepted ones.
inline void reject_value(const Call& call, std::string_view key, const Reply& reply,
                         std::string_view expected) {
  reply.reject("The argument " + std::string(key) + " of command " + call.name +
               " is not valid: expected " + std::string(expected));
}

}  // namespace kelvara::platform
