// Standard Base64, read strictly.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

using ByteString = std::vector<unsigned char>;

// Standard Base64 with canonical padding; on failure answers nullopt with the
// decoder's description in *error.
std::optional<ByteString> decode_base64(std::string_view text, std::string* error);

}  // namespace kelvara
