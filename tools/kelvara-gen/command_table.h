// The shell's own commands as the page sees them, from context/commands.json:
// named records, then per command its argument keys (or a byte body with its
// headers) and its answer, each type written as TypeScript text.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "strict_json.h"

namespace kgen {

using TypedNames = std::vector<std::pair<std::string, std::string>>;  // name, type text

struct CommandEntry {
  std::string name;
  bool bytes_body = false;
  TypedNames args;     // named arguments, in reading order
  TypedNames headers;  // request headers of a byte-body command
  std::string answer;
};

struct CommandTable {
  TypedNames records;  // in file order
  std::vector<CommandEntry> commands;
};

CommandTable read_command_table(const Json& doc);

}  // namespace kgen
