/*
 * Builds the two top-frame scripts of a view. user_script_source takes internals_script() and
 * fills each placeholder with a JSON literal of its value. settings_script_source turns the
 * setting texts into one JSON object and wraps it in a statement that defines a window property.
 */
#include "platform/user_script.h"

#include "base/json.h"
#include "platform/internals.h"

namespace kelvara::platform {

namespace {
// The next search starts past the inserted literal, so a literal that itself contains the
// placeholder is not replaced again and the loop still ends.
void replace_all(std::string& text, std::string_view placeholder, const std::string& literal) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + literal.size()))
    text.replace(at, placeholder.size(), literal);
}
}  // namespace

std::string user_script_source(std::string_view label, std::string_view token, int media_port,
                               std::string_view media_token) {
  std::string source(internals_script());
  // Each value goes in as a JSON literal: strings come out quoted and escaped, and the port comes
  // out as a bare number.
  replace_all(source, "__KELVARA_LABEL__", Json(std::string(label)).dump());
  replace_all(source, "__KELVARA_TOKEN__", Json(std::string(token)).dump());
  replace_all(source, "__KELVARA_MEDIA_PORT__", Json(media_port).dump());
  replace_all(source, "__KELVARA_MEDIA_TOKEN__", Json(std::string(media_token)).dump());
  return source;
}

std::string settings_script_source(const SettingTexts& texts) {
  Json items = Json::object();
  for (const auto& [key, text] : texts) items[key] = text;
  // The texts came through strict JSON, so they are valid UTF-8.
  std::string literal = items.dump(-1, ' ', false, Json::error_handler_t::replace);
  // configurable: true is what lets a later script delete the property again.
  return "Object.defineProperty(window, \"__KELVARA_SETTINGS__\", { value: " + literal +
         ", configurable: true });";
}

}  // namespace kelvara::platform
