// The top-frame user script of one view, its placeholders filled in.
#pragma once
#include <string>
#include <string_view>

#include "core/page_settings.h"

namespace kelvara::platform {

std::string user_script_source(std::string_view label, std::string_view token, int media_port,
                               std::string_view media_token);

// The script before it: hands the page's settings to the shell's script as
// the window property __KELVARA_SETTINGS__, which that script takes away.
std::string settings_script_source(const SettingTexts& texts);

}  // namespace kelvara::platform
