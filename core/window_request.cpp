/*
 * Reads a window-creation call into a WindowSpec. The label is checked for form and for being
 * taken, and the url must reduce through page_path to a page path. Title, sizes, position and
 * focus are read only when given. Each failed check rejects through the reply and returns nullopt,
 * so the caller only has to stop.
 */
#include "core/window_request.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "core/dispatch.h"

namespace kelvara {

namespace {

constexpr std::string_view kOrigin = "kelvara://localhost/";

// A scheme starts with a letter and holds letters, digits, "+", "-" or ".", before any "/", "?" or
// "#". So "c:x" counts, while "./a:b" and "/a:b" do not.
bool has_scheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (url.find_first_of("/?#") < colon) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (unsigned char c : url.substr(0, colon))
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// "a/./b/../c" -> "a/c"; ".." never climbs above the root.
std::string without_dot_segments(std::string_view path) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    std::string_view segment = path.substr(start, end - start);
    const bool last = end == std::string_view::npos;
    // Example: "a/b/.." gives "a/". A final ".." or "." leaves an empty last segment, so the
    // result keeps a trailing slash.
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) kept.emplace_back();
    } else if (segment == ".") {
      if (last) kept.emplace_back();
    } else {
      // Empty segments are kept, so "a//b" stays "a//b".
      kept.push_back(segment);
    }
    if (last) break;
    start = end + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out;
}

bool given(const Call& call, std::string_view key) {
  const Json* args = std::get_if<Json>(&call.payload);
  if (args == nullptr) return true;  // the reader rejects a byte body
  if (!args->is_object()) return false;
  const auto it = args->find(key);
  // A key present with a null value counts as not given, so defaults apply.
  return it != args->end() && !it->is_null();
}

// An optional whole number of pixels; false after a rejection.
bool optional_pixels(const Call& call, const char* key, const Reply& reply,
                     std::optional<int>& out) {
  if (!given(call, key)) return true;
  const auto value = arg_as<double>(call, key, reply);
  if (!value) return false;
  // Bounding the magnitude at 1e6 keeps the rounded value within int. lround rounds half away from
  // zero: 12.5 becomes 13, -0.5 becomes -1.
  if (!std::isfinite(*value) || std::fabs(*value) > 1e6) {
    reply.reject("The argument " + std::string(key) + " of command " + call.name +
                 " is not valid: expected a number of pixels");
    return false;
  }
  out = static_cast<int>(std::lround(*value));
  return true;
}

}  // namespace

std::optional<std::string> page_path(std::string_view url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  std::string_view rest = url;
  // An absolute URL must start with the page origin, and a scheme-relative one with
  // "//localhost/". Anything else is taken as a path from the root.
  if (has_scheme(url)) {
    if (!url.starts_with(kOrigin)) return std::nullopt;
    rest = url.substr(kOrigin.size());
  } else if (url.starts_with("//")) {
    constexpr std::string_view kAuthority = "//localhost/";
    if (!url.starts_with(kAuthority)) return std::nullopt;
    rest = url.substr(kAuthority.size());
  }
  const std::size_t tail = rest.find_first_of("?#");
  std::string path = without_dot_segments(rest.substr(0, tail));
  while (path.starts_with("/")) path.erase(0, 1);
  if (tail != std::string_view::npos) path += rest.substr(tail);
  return path;
}

std::string label_refusal(std::string_view label, bool taken) {
  // The checks run in a fixed order (empty, characters, taken), so a malformed label is reported
  // as malformed even if it is taken.
  if (label.empty()) return "A window needs a label.";
  for (unsigned char c : label)
    if (!std::isalnum(c) && c != '-' && c != '_')
      return "The window label \"" + std::string(label) +
             "\" may hold only letters, digits, \"-\" and \"_\".";
  if (taken) return "There is already a window labelled " + std::string(label) + ".";
  return {};
}

std::optional<WindowSpec> read_window_request(const Call& call, const Reply& reply,
                                              std::string_view default_title,
                                              const std::function<bool(std::string_view)>& taken) {
  WindowSpec spec;
  const auto label = arg_string(call, "label", reply);
  if (!label) return std::nullopt;
  const auto url = arg_string(call, "url", reply);
  if (!url) return std::nullopt;
  // taken may be empty; the label is looked up only when a lookup is set.
  if (std::string refusal = label_refusal(*label, taken && taken(*label)); !refusal.empty()) {
    reply.reject(refusal);
    return std::nullopt;
  }
  const auto path = page_path(*url);
  if (!path) {
    reply.reject("The address " + *url + " is not a page of the program.");
    return std::nullopt;
  }
  spec.label = *label;
  spec.path = *path;
  // The title defaults to default_title; a title that is given must be a string.
  spec.title = std::string(default_title);
  if (given(call, "title")) {
    const auto title = arg_string(call, "title", reply);
    if (!title) return std::nullopt;
    spec.title = *title;
  }
  std::optional<int> width, height, min_width, min_height, x, y;
  // Stops at the first invalid value, which optional_pixels has already rejected.
  if (!optional_pixels(call, "width", reply, width) ||
      !optional_pixels(call, "height", reply, height) ||
      !optional_pixels(call, "minWidth", reply, min_width) ||
      !optional_pixels(call, "minHeight", reply, min_height) ||
      !optional_pixels(call, "x", reply, x) || !optional_pixels(call, "y", reply, y))
    return std::nullopt;
  // Width and height keep WindowSpec's defaults when absent, while the minimums default to 0.
  spec.width = width.value_or(spec.width);
  spec.height = height.value_or(spec.height);
  spec.min_width = min_width.value_or(0);
  spec.min_height = min_height.value_or(0);
  // A position is set only when both x and y are given; either one alone is ignored.
  if (x && y) spec.position = std::pair(*x, *y);
  // focus keeps WindowSpec's default unless it is given, and a given value must be a boolean.
  if (given(call, "focus")) {
    const auto focus = arg_bool(call, "focus", reply);
    if (!focus) return std::nullopt;
    spec.focus = *focus;
  }
  return spec;
}

}  // namespace kelvara
