/*
 * Picks a Content-Type from a path's extension alone. mime_for_path takes the text after the last
 * '/' and, within it, the text after the last '.'. It lower-cases that in ASCII and scans a fixed
 * table. The answer is application/octet-stream when there is no dot, when the dot ends the name,
 * or when the extension is not in the table.
 */
#include <array>
#include <utility>

#include "base/mime.h"
#include "base/os_error.h"

namespace kelvara {

std::string_view mime_for_path(std::string_view path) {
  // A linear scan over a small table in which each extension appears once, so the order of entries
  // does not change any answer.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 36> kTypes{{
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"wasm", "application/wasm"},
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"css", "text/css"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"json", "application/json"},
      {"pdf", "application/pdf"},
      {"txt", "text/plain; charset=utf-8"},
      {"md", "text/markdown; charset=utf-8"},
      {"csv", "text/csv; charset=utf-8"},
      {"xml", "application/xml"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"bmp", "image/bmp"},
      {"ico", "image/vnd.microsoft.icon"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"mp4", "video/mp4"},
      {"m4v", "video/mp4"},
      {"webm", "video/webm"},
      {"mov", "video/quicktime"},
      {"wav", "audio/wav"},
      {"mp3", "audio/mpeg"},
      {"m4a", "audio/mp4"},
      {"ogg", "audio/ogg"},
      {"flac", "audio/flac"},
  }};
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  // For example, "a/archive.tar.GZ" looks up "gz". ".bashrc" has its dot at 0 and looks up
  // "bashrc". "notes." and "dir.d/README" both get octet-stream.
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
  std::string ext = ascii_lower(name.substr(dot + 1));
  for (const auto& [e, type] : kTypes)
    if (e == ext) return type;
  return "application/octet-stream";
}

}  // namespace kelvara
