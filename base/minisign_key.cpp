/*
 * Extracts the key id and Ed25519 public key from a build setting that holds the base64 of a whole
 * minisign .pub file. It checks the setting's length, decodes the outer base64, takes the second
 * line, and decodes that. It then checks the line's size and "Ed" tag before copying the two
 * fields out. Each failure writes a reason into *error and answers nullopt.
 */
#include "base/minisign_key.h"

#include <algorithm>

#include "base/base64.h"

namespace kelvara {
namespace {

constexpr std::size_t kSettingLength = 152;
constexpr std::size_t kKeyBytes = 42;  // "Ed", key id, public key

std::optional<MinisignKey> fail(std::string* error, std::string text) {
  *error = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<MinisignKey> decode_minisign_key(std::string_view setting, std::string* error) {
  if (setting.size() != kSettingLength)
    return fail(error, "it has " + std::to_string(setting.size()) + " characters, not " +
                           std::to_string(kSettingLength));
  std::string why;
  std::optional<ByteString> file = decode_base64(setting, &why);
  if (!file) return fail(error, "it is not base64: " + why);
  std::string text(file->begin(), file->end());
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return fail(error, "it holds one line, not two");
  std::size_t end = text.find('\n', first + 1);
  // A second line with no newline after it runs to the end of the text. A CRLF ending leaves a
  // '\r', which is dropped next.
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(first + 1, end - first - 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::optional<ByteString> key = decode_base64(line, &why);
  if (!key) return fail(error, "its key line is not base64: " + why);
  if (key->size() != kKeyBytes)
    return fail(error, "its key line holds " + std::to_string(key->size()) + " bytes, not " +
                           std::to_string(kKeyBytes));
  if ((*key)[0] != 'E' || (*key)[1] != 'd') return fail(error, "its key is not an Ed25519 key");
  MinisignKey out{};
  // The 42 bytes are 2 for "Ed", 8 for the key id at offsets 2 to 9, and 32 for the public key at
  // offsets 10 to 41.
  std::copy_n(key->begin() + 2, 8, out.key_id.begin());
  std::copy_n(key->begin() + 10, 32, out.public_key.begin());
  return out;
}

}  // namespace kelvara
