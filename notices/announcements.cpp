/*
 * Reads the announcement file into a list the page can use. announcements_from parses the JSON
 * with a callback that discards any object repeating a known field. It then passes each element of
 * the top-level announcements array to decode_announcement. That function checks the element
 * against the fixed field table and fills every field, using fallbacks for absent optional ones.
 * Invalid elements are dropped without any report.
 */
#include "notices/announcements.h"

#include <array>
#include <set>
#include <vector>

namespace kelvara::notices {
namespace {

enum class Type { Text, TextOrNull, Action, Texts, Boolean };

struct Field {
  const char* name;
  Type type;
  bool required;
  Json fallback;
};

// Table order is also the positional order for array-form elements; the first seven entries, id
// through action, are the ones an array must give.
const std::array<Field, 11>& fields() {
  static const std::array<Field, 11> table{{
      {"id", Type::Text, true, nullptr},
      {"style", Type::Text, false, "card"},
      {"kind", Type::Text, false, "news"},
      {"label", Type::TextOrNull, false, nullptr},
      {"title", Type::Text, true, nullptr},
      {"message", Type::TextOrNull, false, nullptr},
      {"action", Type::Action, true, nullptr},
      {"starts", Type::TextOrNull, false, nullptr},
      {"ends", Type::TextOrNull, false, nullptr},
      {"plans", Type::Texts, false, Json::array()},
      {"countdown", Type::Boolean, false, false},
  }};
  return table;
}

std::optional<Json> decode_action(const Json& v) {
  if (v.is_array()) {
    if (v.size() != 2 || !v[0].is_string() || !v[1].is_string()) return std::nullopt;
    // Both the pair form and the object form become {label, url}, so an accepted action always
    // answers with exactly those two keys.
    return Json{{"label", v[0]}, {"url", v[1]}};
  }
  if (!v.is_object()) return std::nullopt;
  const auto label = v.find("label"), url = v.find("url");
  if (label == v.end() || url == v.end() || !label->is_string() || !url->is_string())
    return std::nullopt;
  return Json{{"label", *label}, {"url", *url}};
}

std::optional<Json> decode_value(const Field& field, const Json& v) {
  switch (field.type) {
    case Type::Text:
      if (v.is_string()) return v;
      return std::nullopt;
    case Type::TextOrNull:
      if (v.is_string() || v.is_null()) return v;
      return std::nullopt;
    case Type::Action:
      return decode_action(v);
    case Type::Texts:
      if (!v.is_array()) return std::nullopt;
      for (const auto& e : v)
        if (!e.is_string()) return std::nullopt;
      return v;
    case Type::Boolean:
      if (v.is_boolean()) return v;
      return std::nullopt;
  }
  return std::nullopt;
}

bool is_field_name(const std::string& key) {
  if (key == "announcements" || key == "url") return true;
  for (const auto& f : fields())
    if (key == f.name) return true;
  return false;
}

}  // namespace

std::optional<Json> decode_announcement(const Json& element) {
  const bool as_array = element.is_array();
  if (!as_array && !element.is_object()) return std::nullopt;
  // Array elements need 7 to 11 entries: enough to reach every required field up to action, and no
  // more than the table holds.
  if (as_array && (element.size() < 7 || element.size() > fields().size())) return std::nullopt;
  Json out = Json::object();
  for (std::size_t i = 0; i < fields().size(); ++i) {
    const Field& field = fields()[i];
    const Json* given = nullptr;
    if (as_array) {
      if (i < element.size()) given = &element[i];
    } else if (auto found = element.find(field.name); found != element.end()) {
      given = &*found;
    }
    if (!given) {
      if (field.required) return std::nullopt;
      // Absent optional fields take their fallback, so each kept answer holds all eleven keys in
      // table order.
      out[field.name] = field.fallback;
      continue;
    }
    std::optional<Json> value = decode_value(field, *given);
    if (!value) return std::nullopt;
    out[field.name] = std::move(*value);
  }
  // Both fields hold strings here because decode_value accepted them only as Type::Text.
  if (out["id"].get_ref<const std::string&>().empty() ||
      out["title"].get_ref<const std::string&>().empty())
    return std::nullopt;
  if (!out["action"]["url"].get_ref<const std::string&>().starts_with("https://"))
    return std::nullopt;
  return out;
}

Json announcements_from(std::string_view text) {
  // Per open object: the keys seen and whether a field repeated.
  std::vector<std::pair<std::set<std::string>, bool>> open;
  auto check = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open.emplace_back();
        return true;
      case Json::parse_event_t::key: {
        const auto& key = parsed.get_ref<const std::string&>();
        // A key seen twice in the same object marks it only when the key is a field name,
        // "announcements" or "url"; other keys may repeat freely.
        if (!open.empty() && !open.back().first.insert(key).second && is_field_name(key))
          open.back().second = true;
        return true;
      }
      case Json::parse_event_t::object_end: {
        const bool repeated = !open.empty() && open.back().second;
        if (!open.empty()) open.pop_back();
        // Returning false discards the object, so a repeated field removes the object holding it;
        // a repeat at the top level leaves no root object, and the answer is an empty list.
        return !repeated;
      }
      default:
        return true;
    }
  };
  const Json root = Json::parse(text.begin(), text.end(), check);
  Json kept = Json::array();
  if (!root.is_object()) return kept;
  const auto list = root.find("announcements");
  if (list == root.end() || !list->is_array()) return kept;
  for (const auto& element : *list)
    if (auto a = decode_announcement(element)) kept.push_back(std::move(*a));
  return kept;
}

}  // namespace kelvara::notices
