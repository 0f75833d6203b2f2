/*
 * Checks commands.json and builds a CommandTable, refusing with a GenError prefixed
 * "commands.json: " at the first problem. The document must hold exactly records and commands.
 * records map capitalised names to type texts, and command() checks each command's allowed fields,
 * its choice of args or body, and its answer. Names must fully match fixed patterns, and every
 * type must be a non-empty one-line text.
 */
#include "command_table.h"

#include <regex>
#include <set>

#include "gen_error.h"

namespace kgen {
namespace {

// Command names are lower snake case, record names start upper case, argument keys are lower camel
// case, and header names are lower case with hyphens.
const std::regex kCommandName("[a-z][a-z0-9_]*");
const std::regex kRecordName("[A-Z][A-Za-z0-9]*");
const std::regex kArgumentKey("[a-z][A-Za-z0-9]*");
const std::regex kHeaderName("[a-z][a-z0-9-]*");

[[noreturn]] void refuse(const std::string& why) {
  throw GenError("commands.json: " + why);
}

std::string type_text(const Json& v, const std::string& where) {
  if (!v.is_string() || v.get<std::string>().empty() ||
      v.get<std::string>().find('\n') != std::string::npos)
    refuse(where + " must be a one-line TypeScript type");
  return v.get<std::string>();
}

TypedNames typed_names(const Json& v, const std::regex& pattern, const std::string& where) {
  if (!v.is_object()) refuse(where + " must be an object");
  TypedNames out;
  for (const auto& [name, type] : v.items()) {
    // regex_match needs the whole name to match, so for an argument key "user_id" fails while
    // "userId" passes.
    if (!std::regex_match(name, pattern)) refuse(where + ": \"" + name + "\" is not a valid name");
    out.emplace_back(name, type_text(type, where + "." + name));
  }
  return out;
}

CommandEntry command(const std::string& name, const Json& v) {
  const std::string where = "command " + name;
  if (!std::regex_match(name, kCommandName)) refuse("\"" + name + "\" is not a command name");
  if (!v.is_object()) refuse(where + " must be an object");
  for (const auto& [key, _] : v.items())
    if (key != "args" && key != "body" && key != "headers" && key != "answer")
      refuse(where + " has the unknown field \"" + key + "\"");
  // Exactly one of args and body: both present or both absent compare equal and are refused.
  if (v.contains("args") == v.contains("body"))
    refuse(where + " needs either \"args\" or \"body\"");
  if (!v.contains("answer")) refuse(where + " needs \"answer\"");

  CommandEntry out;
  out.name = name;
  out.answer = type_text(v["answer"], where + ".answer");
  if (v.contains("args")) {
    // Headers belong only to byte bodies, so an args command carrying headers is refused even if
    // the headers are well formed.
    if (v.contains("headers")) refuse(where + ": only a byte body takes headers");
    out.args = typed_names(v["args"], kArgumentKey, where + ".args");
  } else {
    // body must be the text "bytes"; absent headers read as an empty object.
    if (v["body"] != "bytes") refuse(where + ".body must be \"bytes\"");
    out.bytes_body = true;
    out.headers = typed_names(v.value("headers", Json::object()), kHeaderName, where + ".headers");
  }
  return out;
}

}  // namespace

CommandTable read_command_table(const Json& doc) {
  if (!doc.is_object() || !doc.contains("records") || !doc.contains("commands") || doc.size() != 2)
    refuse("needs exactly \"records\" and \"commands\"");
  CommandTable table;
  table.records = typed_names(doc["records"], kRecordName, "records");
  // An empty commands map is refused, while records may be empty.
  if (!doc["commands"].is_object() || doc["commands"].empty())
    refuse("\"commands\" must map names to commands");
  for (const auto& [name, entry] : doc["commands"].items())
    table.commands.push_back(command(name, entry));
  return table;
}

}  // namespace kgen
