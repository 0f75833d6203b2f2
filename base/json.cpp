/*
 * Wraps nlohmann's parser and serialiser so that neither throws to the caller. parse_strict passes
 * a callback that keeps one set of seen keys per open object and throws DuplicateKey out of the
 * parse on a repeat. Both that exception and the library's own are caught and turned into a failed
 * Result.
 */
#include "base/json.h"

#include <set>
#include <vector>

namespace kelvara {
namespace {

struct DuplicateKey {
  std::string key;
};

}  // namespace

Result<Json, JsonError> parse_strict(std::string_view text) {
  std::vector<std::set<std::string>> open;  // keys seen in each open object
  // The callback always returns true, so it only watches and never drops values. The stack follows
  // nesting, so {"a":{"a":1}} is accepted while {"a":1,"a":2} fails.
  auto check = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second)
          throw DuplicateKey{parsed.get<std::string>()};
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return Result<Json, JsonError>::ok(Json::parse(text.begin(), text.end(), check));
  } catch (const DuplicateKey& d) {
    return Result<Json, JsonError>::fail({"duplicate key \"" + d.key + "\" in an object", d.key});
  } catch (const Json::exception& e) {
    return Result<Json, JsonError>::fail({e.what(), {}});
  }
}

Result<std::string> dump_strict(const Json& value) {
  try {
    // An indent of -1 gives compact output, and ensure_ascii false writes non-ASCII as UTF-8
    // rather than escapes. The strict handler throws on invalid UTF-8 instead of replacing it.
    return Result<std::string>::ok(value.dump(-1, ' ', false, Json::error_handler_t::strict));
  } catch (const Json::exception& e) {
    return Result<std::string>::fail(e.what());
  }
}

}  // namespace kelvara
