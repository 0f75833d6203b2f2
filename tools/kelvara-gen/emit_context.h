// app_context.cpp, config_text.cpp and internals_js.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "acl.h"
#include "app_config.h"

namespace kgen {

using Settings = std::map<std::string, std::string>;

std::string emit_app_context(const AppConfig& config, const Acl& acl,
                             const std::array<std::uint8_t, 4096>& icon, const Settings& settings);

// `function` is the qualified name, `header` the include that declares it.
std::string emit_text_function(std::string_view header, std::string_view function,
                               std::string_view text);

}  // namespace kgen
