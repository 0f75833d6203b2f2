// JSON values: field order kept, strict reading, strict writing.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kelvara {

using Json = nlohmann::ordered_json;

struct JsonError {
  std::string text;           // the reader's description
  std::string duplicate_key;  // set when an object names a key twice
};

// Reads one JSON text; rejects duplicate keys (at any depth), trailing
// garbage and invalid UTF-8, whichever comes first.
Result<Json, JsonError> parse_strict(std::string_view text);

// Serialises compactly; invalid UTF-8 inside the value makes it fail with
// the serialiser's text.
Result<std::string> dump_strict(const Json& value);

}  // namespace kelvara
