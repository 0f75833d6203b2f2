// JSON reading that refuses what the default reader lets through.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kgen {

using Json = nlohmann::ordered_json;

// Parses one JSON text; a key repeated inside any object, a syntax error or
// invalid UTF-8 throws GenError naming `what` (the input's name).
Json parse_strict(std::string_view text, const std::string& what);

}  // namespace kgen
