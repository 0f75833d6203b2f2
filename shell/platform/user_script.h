// The top-frame user script of one view, its placeholders filled in.
#pragma once
#include <string>
#include <string_view>

namespace kelvara::platform {

std::string user_script_source(std::string_view label, std::string_view token, int media_port,
                               std::string_view media_token);

}  // namespace kelvara::platform
