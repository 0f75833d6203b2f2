// JSON values of the shell: field order kept, strict reading, strict writing.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

using Json = nlohmann::ordered_json;

// Reads one JSON text; rejects duplicate keys (at any depth), trailing
// garbage and invalid UTF-8. On failure answers nullopt and sets *error
// to the reader's description.
std::optional<Json> parse_strict(std::string_view text, std::string* error = nullptr);

// Serialises compactly; invalid UTF-8 inside the value makes it fail with
// the serialiser's text in *error.
std::optional<std::string> dump_strict(const Json& value, std::string* error = nullptr);

}  // namespace kelvara
