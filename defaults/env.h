// The environment as the desktop-integration rules read it: the process's
// own in the program, a map in tests. Nothing here ever sets a variable.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace kelvara::defaults {

class Env {
 public:
  virtual ~Env() = default;
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

// getenv.
const Env& process_env();

class MapEnv : public Env {
 public:
  MapEnv() = default;
  explicit MapEnv(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, std::string value) { vars_[name] = std::move(value); }
  void unset(const std::string& name) { vars_.erase(name); }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace kelvara::defaults
