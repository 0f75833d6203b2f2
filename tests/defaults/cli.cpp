// defaults-cli: the desktop-integration rules from the command line, for
// tests that ask GLib and the desktop tools about the files written.
//   defaults-cli mime EXT...          "ext: type, type" per extension
//   defaults-cli desktop-id           the own desktop entry id, if any
//   defaults-cli file_types           the DefaultAppsState
//   defaults-cli make_default JSON    {"exts": [...]} -> the outcome
//   defaults-cli open_terminal JSON   {"path": "..."} -> null
// Prints "REJECT: <text>" and exits 1 on a rejection.
#include <cstdio>
#include <string>

#include "base/json.h"
#include "defaults/desktop_id.h"
#include "defaults/env.h"
#include "defaults/file_types.h"
#include "defaults/groups.h"
#include "defaults/make_default.h"
#include "defaults/terminal.h"
#include "defaults/xdg.h"

using namespace kelvara;
using namespace kelvara::defaults;

namespace {

int reject(const std::string& text) {
  std::printf("REJECT: %s\n", text.c_str());
  return 1;
}

int answer(const Json& value) {
  std::printf("%s\n", value.dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return reject("no verb");
  const std::string verb = argv[1];
  const Env& env = process_env();
  const std::string exe = running_executable();
  if (verb == "mime") {
    ExtensionMimeMap map = read_mime_globs(env);
    for (int i = 2; i < argc; ++i) {
      std::string line = std::string(argv[i]) + ":";
      auto it = map.find(argv[i]);
      if (it != map.end())
        for (std::size_t k = 0; k < it->second.size(); ++k)
          line += (k == 0 ? " " : ", ") + it->second[k];
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (verb == "desktop-id") {
    if (auto id = own_desktop_id(env, exe)) std::printf("%s\n", id->c_str());
    return 0;
  }
  if (verb == "file_types") return answer(default_apps_state(env, exe, file_type_groups()));
  if (argc < 3) return reject("no arguments");
  Json args = Json::parse(argv[2], nullptr, false);
  if (args.is_discarded() || !args.is_object()) return reject("arguments are not a JSON object");
  try {
    if (verb == "make_default") {
      auto picked =
          requested_extensions(args.at("exts").get<std::vector<std::string>>(), file_type_groups());
      if (picked.empty())
        return answer({{"done", Json::array()}, {"kept", Json::array()}, {"reason", nullptr}});
      Result<Json> outcome = make_default_worker(env, exe, picked);
      return outcome ? answer(*outcome) : reject(outcome.error);
    }
    if (verb == "open_terminal") {
      Result<pid_t> started = open_terminal_in(env, exe, args.at("path").get<std::string>());
      return started ? answer(nullptr) : reject(started.error);
    }
  } catch (const Json::exception& e) {
    return reject(e.what());
  }
  return reject("unknown verb " + verb);
}
