// window.json in the app's data folder: whether the title bar is split.
#pragma once
#include <optional>
#include <string>

#include "base/result.h"

namespace kelvara {

std::optional<std::string> window_settings_path();

// Every problem reads as false.
bool read_title_bar_split();

// Replaces the file atomically; the error is the system's wording.
Result<Done> write_title_bar_split(bool split);

// The record's reading of a file's text: {"split":true} or [true].
bool split_from_text(const std::string& text);

}  // namespace kelvara
