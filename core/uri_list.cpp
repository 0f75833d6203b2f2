#include "core/uri_list.h"

#include <glib.h>

namespace kelvara {

namespace {

void trim(std::string_view& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view text) {
  std::vector<std::string> paths;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.find('\0') != std::string_view::npos) continue;

    const std::string uri(line);
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    const bool local = host == nullptr || g_ascii_strcasecmp(host, "localhost") == 0;
    if (path != nullptr && local) {
      // A name that is not UTF-8 cannot reach the page as it is: it goes on
      // with replacement characters and fails to open there, with a message.
      gchar* text = g_utf8_make_valid(path, -1);
      paths.emplace_back(text);
      g_free(text);
    }
    g_free(path);
    g_free(host);
  }
  return paths;
}

}  // namespace kelvara
