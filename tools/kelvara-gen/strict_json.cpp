#include "strict_json.h"

#include <set>
#include <vector>

#include "gen_error.h"

namespace kgen {

Json parse_strict(std::string_view text, const std::string& what) {
  std::vector<std::set<std::string>> open;  // keys seen in each open object
  std::string duplicate;
  auto check = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open.empty()) open.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second &&
            duplicate.empty())
          duplicate = parsed.get<std::string>();
        break;
      default:
        break;
    }
    return true;
  };
  Json value;
  try {
    value = Json::parse(text.begin(), text.end(), check);
  } catch (const Json::exception& e) {
    throw GenError(what + " is not valid JSON: " + e.what());
  }
  if (!duplicate.empty()) throw GenError(what + " has the key \"" + duplicate + "\" twice");
  return value;
}

}  // namespace kgen
