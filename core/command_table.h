// The program's own commands by name: each command folder adds its bodies
// at start, before the first call.
#pragma once
#include <string_view>
#include <vector>

namespace kelvara {

struct App;
struct Call;
class Reply;

enum class Runs { Main, Runtime, Blocking };

using CommandBody = void (*)(App&, const Call&, const Reply&);

struct CommandDef {
  std::string_view name;
  Runs runs;
  CommandBody run;
};

class CommandTable {
 public:
  // In the order added; a second body for a name replaces the first.
  void add(std::string_view name, Runs runs, CommandBody run);
  // Nothing for a name no folder added.
  const CommandDef* find(std::string_view name) const;
  const std::vector<CommandDef>& entries() const { return defs_; }

 private:
  std::vector<CommandDef> defs_;
};

}  // namespace kelvara
