// A minisign public key as the build setting gives it: the base64 of the
// whole .pub file.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

struct MinisignKey {
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 32> public_key;
};

// 152 base64 characters of "untrusted comment: ...\n<base64 of 42 bytes>\n"
// whose second line starts with "Ed". On failure answers nullopt with the
// reason in *error.
std::optional<MinisignKey> decode_minisign_key(std::string_view setting, std::string* error);

}  // namespace kelvara
