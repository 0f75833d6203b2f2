/*
 * Parses a URL with GLib in encoded mode and writes it back out, so escapes stay as given. Control
 * bytes and DEL are refused before parsing.
 */
#include "core/url_normalise.h"

#include <glib.h>

namespace kelvara {

std::optional<std::string> normalise_url(std::string_view url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
  }
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) return std::nullopt;
  gchar* written = g_uri_to_string(uri);
  g_uri_unref(uri);
  std::string out(written);
  g_free(written);
  return out;
}

}  // namespace kelvara
