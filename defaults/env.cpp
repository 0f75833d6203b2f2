/*
 * Gives the real environment through one shared ProcessEnv, which calls getenv on every lookup,
 * while MapEnv looks names up in its own map.
 */
#include "defaults/env.h"

#include <cstdlib>

namespace kelvara::defaults {
namespace {

class ProcessEnv : public Env {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

const Env& process_env() {
  // Built once on first use. It holds no state, so each get reads the environment as it is at that
  // moment.
  static const ProcessEnv env;
  return env;
}

std::optional<std::string> MapEnv::get(const std::string& name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kelvara::defaults
