// Signing as minisign does, with libsodium, for the updater's tests.
#pragma once
#include <sodium.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvara::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string base64(const std::string& bytes) {
  // The encoded length includes room for a NUL, e.g. 113 bytes give 152 characters plus one.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// A random 8-byte key id, with a 32-byte Ed25519 public key and its 64-byte secret key.
struct SigningKey {
  std::array<unsigned char, 8> id;
  std::array<unsigned char, 32> pk;
  std::array<unsigned char, 64> sk;

  static SigningKey make() {
    // libsodium must initialise before randombytes or crypto_sign can be used.
    if (sodium_init() < 0) std::abort();
    SigningKey key;
    // The id is random, not derived from the key, so two make() calls give different ids.
    randombytes_buf(key.id.data(), key.id.size());
    crypto_sign_keypair(key.pk.data(), key.sk.data());
    return key;
  }

  // The build setting: base64 of the whole .pub file, 113 bytes as
  // minisign -G writes it.
  std::string setting() const { return pub_file("Ed" + bytes(id) + bytes(pk)); }

  // Encodes the key line, then encodes the two-line file around it, so tests can pass malformed
  // key lines. The comment line is 56 bytes and the 42-byte key line encodes to 56 characters plus
  // a newline, giving 113.
  static std::string pub_file(const std::string& key_line) {
    return base64("untrusted comment: minisign public key 0123456789ABCDEF\n" + base64(key_line) +
                  "\n");
  }

  // The feed's field: base64 of the whole .minisig file. "ED" signs the
  // BLAKE2b-512 of the file, legacy "Ed" the file itself.
  std::string sign(const std::string& file, const std::string& comment, bool legacy = false,
                   const std::string& line_end = "\n") const {
    // generichash is BLAKE2b; a 64-byte output gives the BLAKE2b-512 that "ED" signs.
    std::array<unsigned char, 64> hash;
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(file.data()), file.size(), nullptr,
                       0);
    const std::string message = legacy ? file : bytes(hash);
    const std::string sig = detached(message);
    // The global signature covers the signature bytes followed by the comment text, tying the
    // trusted comment to this signature.
    const std::string global = detached(sig + comment);
    // Four lines, each ended with line_end, so a test can write CRLF files.
    const std::string text = "untrusted comment: signature" + line_end +
                             base64((legacy ? "Ed" : "ED") + bytes(id) + sig) + line_end +
                             "trusted comment: " + comment + line_end + base64(global) + line_end;
    return base64(text);
  }

  // A 64-byte Ed25519 signature made with sk; the length output is not needed.
  std::string detached(const std::string& message) const {
    std::array<unsigned char, 64> sig;
    crypto_sign_detached(sig.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         sk.data());
    return bytes(sig);
  }

  // Copies the array bytes into a string so they can be concatenated with text.
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(a.begin(), a.end());
  }
};

}  // namespace kelvara::test
