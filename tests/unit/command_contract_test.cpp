// The page's command table (context/commands.json) against the commands the
// shell registers and the argument keys its readers ask for, in their order.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/reports_test_support.h"

namespace kelvara {
namespace {

struct TableCommand {
  std::string name;
  bool bytes_body;
  std::vector<std::pair<std::string, std::string>> args;  // key, type text
};

std::vector<TableCommand> page_table() {
  std::ifstream in(KELVARA_COMMANDS_JSON);
  const Json doc = Json::parse(in);
  std::vector<TableCommand> out;
  for (const auto& [name, entry] : doc.at("commands").items()) {
    TableCommand c{name, entry.contains("body"), {}};
    const Json args = entry.value("args", Json::object());
    for (const auto& [key, type] : args.items()) c.args.emplace_back(key, type.get<std::string>());
    out.push_back(std::move(c));
  }
  return out;
}

// A value of the argument's type; records are left empty for their own
// readers to refuse, which happens after every key has been read.
Json sample(const std::string& type) {
  if (type == "string") return "/kelvara-contract/missing";
  if (type == "boolean") return false;
  if (type == "string[]") return Json::array();
  return Json::object();
}

bool argument_refusal(const test::Answer& a, const std::string& name) {
  return !a.ok && a.text.starts_with("Command " + name + " needs the argument ");
}

TEST(CommandContract, TableNamesTheRegisteredCommands) {
  test::ReportsEnv env(false);
  std::set<std::string> table, shell;
  for (const TableCommand& c : page_table()) table.insert(c.name);
  for (const CommandDef& def : env.t.app.commands.entries()) shell.insert(std::string(def.name));
  EXPECT_EQ(table, shell);
}

// With the first i keys of the table given, the shell asks for key i; with
// all given, it asks for nothing more.
TEST(CommandContract, TableNamesTheKeysTheReadersTakeInOrder) {
  test::ReportsEnv env(false);
  for (const TableCommand& c : page_table()) {
    Json given = Json::object();
    if (c.bytes_body) {
      EXPECT_FALSE(argument_refusal(env.t.call(c.name, given), c.name)) << c.name;
      continue;
    }
    for (const auto& [key, type] : c.args) {
      EXPECT_EQ(env.t.call(c.name, given),
                (test::Answer{false, "Command " + c.name + " needs the argument " + key + "."}))
          << c.name << " " << given;
      given[key] = sample(type);
    }
    const test::Answer last = env.t.call(c.name, given);
    EXPECT_FALSE(argument_refusal(last, c.name)) << c.name << " " << last;
  }
}

}  // namespace
}  // namespace kelvara
