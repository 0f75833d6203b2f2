/*
 * Turns page errors reported by the window into "$exception" events. read_window_error accepts the
 * error either as a positional array or as a keyed object, and fills a WindowError.
 * window_error_key and the shared WindowErrorSeen decide whether the event is sent.
 * window_exception builds the properties, scrubbing the given document path from every free text
 * and cutting each text to length. Frames keep only the listed keys, and only the last 60 object
 * frames are kept.
 */
#include "reports/window_errors.h"

#include <array>
#include <deque>
#include <string_view>
#include <vector>

#include "reports/capture.h"
#include "reports/outgoing_text.h"
#include "reports/scrub.h"

namespace kelvara::reports {
namespace {

// kMaxReports caps the distinct errors sent per process; each character limit applies after
// scrubbing.
constexpr std::size_t kMaxReports = 10;
constexpr std::size_t kMaxFrames = 60;
constexpr std::size_t kMessageChars = 500;
constexpr std::size_t kComponentStackChars = 4000;
constexpr std::size_t kFrameTextChars = 300;

// Sorted, so the reduced frame comes out key-sorted.
constexpr std::array<std::string_view, 7> kFrameKeys = {
    "chunk_id", "colno", "filename", "function", "in_app", "lineno", "platform"};

// Script names of the page itself hold no user data and are kept whole.
constexpr std::array<std::string_view, 3> kPageOrigins = {
    "kelvara://localhost/", "http://localhost/", "https://localhost/"};

// Order matters: positional arrays are read in this order, and read_field dispatches on the index.
constexpr std::array<std::string_view, 5> kFields = {"source", "name", "message", "frames",
                                                     "component_stack"};

using Paths = std::vector<std::string>;

std::string outgoing(std::string_view text, std::size_t chars, const Paths& paths) {
  return first_chars(scrub(text, paths), chars);
}

// Every string at any depth is scrubbed and cut to kFrameTextChars; numbers, booleans and null
// pass through unchanged.
Json clean_value(const Json& value, const Paths& paths) {
  if (value.is_string())
    return outgoing(value.get_ref<const std::string&>(), kFrameTextChars, paths);
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(clean_value(item, paths));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, item] : value.items()) out[key] = clean_value(item, paths);
    return out;
  }
  return value;
}

bool own_script(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  for (std::string_view origin : kPageOrigins)
    if (text.starts_with(origin)) return true;
  return false;
}

Json reduce_frame(const Json& frame, const Paths& paths) {
  Json out = Json::object();
  for (std::string_view key : kFrameKeys) {
    auto it = frame.find(key);
    if (it == frame.end()) continue;
    // Absent keys are left out. A filename that starts with a page origin is copied without
    // scrubbing or cutting; every other value is cleaned.
    out[std::string(key)] = key == "filename" && own_script(*it) ? *it : clean_value(*it, paths);
  }
  return out;
}

Json last_frames(const Json& frames, const Paths& paths) {
  std::deque<Json> kept;
  // Walks from the end so the last 60 object frames are kept, and push_front restores their order;
  // for example, 100 frames keep frames 40 to 99. Entries that are not objects are skipped and do
  // not count toward the 60.
  for (auto it = frames.rbegin(); it != frames.rend() && kept.size() < kMaxFrames; ++it)
    if (it->is_object()) kept.push_front(reduce_frame(*it, paths));
  Json out = Json::array();
  for (Json& frame : kept) out.push_back(std::move(frame));
  return out;
}

bool read_text(const Json& value, std::string_view field, std::string* out, std::string* error) {
  if (!value.is_string()) {
    *error = "invalid type: " + std::string(value.type_name()) + " for `" + std::string(field) +
             "`, expected a string";
    return false;
  }
  *out = value.get<std::string>();
  return true;
}

// Indexes 0 to 2 are required texts and index 3 must be a list. Index 4 may be null, which leaves
// component_stack unset.
bool read_field(WindowError& record, std::size_t index, const Json& value, std::string* error) {
  const std::string_view field = kFields[index];
  switch (index) {
    case 0:
      return read_text(value, field, &record.source, error);
    case 1:
      return read_text(value, field, &record.name, error);
    case 2:
      return read_text(value, field, &record.message, error);
    case 3:
      if (!value.is_array()) {
        *error =
            "invalid type: " + std::string(value.type_name()) + " for `frames`, expected a list";
        return false;
      }
      record.frames = value;
      return true;
    default:
      if (value.is_null()) return true;
      record.component_stack.emplace();
      return read_text(value, field, &*record.component_stack, error);
  }
}

}  // namespace

std::optional<WindowError> read_window_error(const Json& value, std::string* error) {
  WindowError record;
  std::array<bool, 5> given{};
  if (value.is_array()) {
    // An array maps positions to kFields, so three values give source, name and message.
    if (value.size() < 3 || value.size() > 5) {
      *error = "invalid length " + std::to_string(value.size()) + ", expected 3 to 5 values";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!read_field(record, i, value[i], error)) return std::nullopt;
      given[i] = true;
    }
  } else if (value.is_object()) {
    // path is read only from the object form; other unknown keys are ignored.
    bool path_given = false;
    for (const auto& [key, item] : value.items()) {
      if (key == "path") {
        if (path_given) {
          *error = "duplicate field `path`";
          return std::nullopt;
        }
        path_given = true;
        if (item.is_null()) continue;
        record.path.emplace();
        if (!read_text(item, "path", &*record.path, error)) return std::nullopt;
        continue;
      }
      for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (key != kFields[i]) continue;
        if (given[i]) {
          *error = "duplicate field `" + key + "`";
          return std::nullopt;
        }
        if (!read_field(record, i, item, error)) return std::nullopt;
        given[i] = true;
      }
    }
  } else {
    *error = "invalid type: " + std::string(value.type_name()) + ", expected a window error";
    return std::nullopt;
  }
  // Only source, name and message are required; frames defaults to an empty list.
  for (std::size_t i = 0; i < 3; ++i) {
    if (!given[i]) {
      *error = "missing field `" + std::string(kFields[i]) + "`";
      return std::nullopt;
    }
  }
  return record;
}

bool WindowErrorSeen::admit(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Once ten keys are held, every new key is refused; a repeated key is refused by insert.
  if (keys_.size() >= kMaxReports) return false;
  return keys_.insert(key).second;
}

WindowErrorSeen& window_error_seen() {
  static WindowErrorSeen seen;
  return seen;
}

std::string window_error_key(const WindowError& error) {
  // Sorted keys, so frames sent in another key order give the same key.
  const nlohmann::json frames(error.frames);
  // Invalid UTF-8 in frames is replaced instead of throwing, so every accepted record gets a key.
  return error.message + "|" +
         frames.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json window_exception(const WindowError& error) {
  Paths paths;
  if (error.path) paths.push_back(*error.path);
  std::string type(trim_white_space(error.name));
  // A name that is empty or only white space becomes "Error".
  if (type.empty()) type = "Error";

  Json mechanism = Json::object();
  mechanism["handled"] = false;
  mechanism["synthetic"] = false;
  Json stacktrace = Json::object();
  stacktrace["frames"] = last_frames(error.frames, paths);
  stacktrace["type"] = "raw";
  Json exception = Json::object();
  exception["mechanism"] = std::move(mechanism);
  exception["stacktrace"] = std::move(stacktrace);
  exception["type"] = type;
  exception["value"] = outgoing(error.message, kMessageChars, paths);

  Json properties = Json::object();
  // Errors from the "render" source are sent as fatal; all others are sent as error.
  properties["$exception_level"] = error.source == "render" ? "fatal" : "error";
  properties["$exception_list"] = Json::array({std::move(exception)});
  if (error.component_stack)
    properties["component_stack"] =
        outgoing(trim_white_space(*error.component_stack), kComponentStackChars, paths);
  else
    properties["component_stack"] = nullptr;
  properties["dev_build"] = false;
  properties["source"] = "window_" + error.source;
  return properties;
}

void report_window_error_command(App& app, const Call& call, const Reply& reply) {
  std::optional<Json> value = arg_json(call, "error", reply);
  if (!value) return;
  std::string why;
  std::optional<WindowError> error = read_window_error(*value, &why);
  if (!error) {
    reply.reject("The argument error of command " + call.name + " is not valid: " + why);
    return;
  }
  // The reply resolves whether or not the event was sent.
  if (window_error_seen().admit(window_error_key(*error)))
    capture(app, "$exception", window_exception(*error));
  reply.resolve(nullptr);
}

}  // namespace kelvara::reports
