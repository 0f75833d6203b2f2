// The document commands' rejection texts. The page shows them and sorts
// errors by their wording, so they must stay as they are.
#pragma once
#include <string>
#include <string_view>

#include "base/os_error.h"

namespace kelvara::docs {

inline constexpr std::string_view kIsFolder = "That is a folder, not a file.";
inline constexpr std::string_view kTooBig =
    "This file is too big to show as text. The limit is 50 MB.";
inline constexpr std::string_view kNotText = "This file does not look like text.";
inline constexpr std::string_view kBytesMissing = "The file's bytes are missing.";

// "<sentence> <system text> (os error N)"
inline std::string with_os_error(std::string_view sentence, int err) {
  return std::string(sentence) + " " + os_error_text(err);
}
inline std::string cannot_open(int err) {
  return with_os_error("Could not open the file.", err);
}
inline std::string cannot_read(int err) {
  return with_os_error("Could not read the file.", err);
}
inline std::string cannot_make_folder(int err) {
  return with_os_error("Could not make a folder for the file.", err);
}
inline std::string cannot_save(int err) {
  return with_os_error("Could not save the file.", err);
}

}  // namespace kelvara::docs
