/*
 * Maps an asset key to a content type by its last extension, compared without case, from a fixed
 * table.
 */
#include "mime.h"

#include <cctype>
#include <string>

namespace kgen {

std::string_view mime_for_key(std::string_view key) {
  size_t slash = key.rfind('/');
  size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a folder name, so "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext;
  for (char c : key.substr(dot + 1))
    ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Row {
    std::string_view ext, mime;
  };
  // Only html carries a charset; an extension missing from the table gets
  // application/octet-stream.
  static constexpr Row kTable[] = {
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"wasm", "application/wasm"}, {"html", "text/html; charset=utf-8"},
      {"css", "text/css"},          {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},          {"svg", "image/svg+xml"},
      {"png", "image/png"},         {"json", "application/json"},
  };
  for (const Row& r : kTable)
    if (r.ext == ext) return r.mime;
  return "application/octet-stream";
}

}  // namespace kgen
