// minisign signatures checked with libsodium: the prehashed "ED" form only,
// its trusted comment bound to the program, version and platform.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "base/minisign_key.h"
#include "base/result.h"

namespace kelvara::updater {

inline constexpr const char* kSignatureMismatch = "The update's signature does not match.";
inline constexpr const char* kSignatureOtherVersion =
    "The update's signature is for another version.";
inline constexpr const char* kSignatureUnreadable = "The update's signature can't be read.";
inline constexpr const char* kSignatureOldFormat = "The update's signature uses an old format.";
inline constexpr const char* kSignatureOtherKey = "The update was signed with another key.";

using Hash = std::array<unsigned char, 64>;  // BLAKE2b-512 of the file

struct Signature {
  std::array<unsigned char, 2> algorithm;
  std::array<unsigned char, 8> key_id;
  std::array<unsigned char, 64> signature;
  std::string trusted_comment;
  std::array<unsigned char, 64> global_signature;
};

// The feed's field: base64 of the whole .minisig text (4 lines, "\r\n" taken).
Result<Signature> read_signature(std::string_view feed_field);

// What can be checked before the file: the algorithm, the key id, the
// global signature over the trusted comment, then the comment itself.
Result<Done> check_signature_header(const Signature& signature, const MinisignKey& key,
                                    const std::string& expected_comment);

// The file's signature over its hash.
Result<Done> check_signature_hash(const Signature& signature, const MinisignKey& key,
                                  const Hash& hash);

// "kelvara <version> <platform key>"
std::string expected_trusted_comment(const std::string& version, const std::string& platform);

}  // namespace kelvara::updater
