/*
 * Reads and checks minisign signatures for update files. read_signature decodes the feed's base64
 * field into the four lines of a .minisig text and splits the second line into algorithm, key id
 * and signature. check_signature_header then checks the algorithm, the key id, the global
 * signature and the trusted comment. check_signature_hash checks the file signature over the
 * BLAKE2b hash that the installer computes while downloading.
 */
#include "updater/signature.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "base/base64.h"

namespace kelvara::updater {
namespace {

constexpr std::string_view kCommentPrefix = "trusted comment: ";

// Splits on '\n' and drops one trailing '\r' per line; a final newline adds no empty line, so four
// lines ending in '\n' still count as four.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

Result<Signature> unreadable() {
  return Result<Signature>::fail(kSignatureUnreadable);
}

}  // namespace

Result<Signature> read_signature(std::string_view feed_field) {
  std::string why;
  const auto text = decode_base64(feed_field, &why);
  if (!text) return unreadable();
  const std::vector<std::string> lines = lines_of(std::string(text->begin(), text->end()));
  // The lines are an untrusted comment, the signature, the trusted comment and the global
  // signature; of the texts, only the third line's prefix is checked.
  if (lines.size() != 4 || !lines[2].starts_with(kCommentPrefix)) return unreadable();
  const auto sig = decode_base64(lines[1], &why);
  const auto global = decode_base64(lines[3], &why);
  // The 74 bytes are the 2 of the algorithm, the 8 of the key id and the 64 of the signature,
  // copied out below.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return unreadable();
  Signature out{};
  std::copy_n(sig->begin(), 2, out.algorithm.begin());
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  out.trusted_comment = lines[2].substr(kCommentPrefix.size());
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return Result<Signature>::ok(std::move(out));
}

Result<Done> check_signature_header(const Signature& s, const MinisignKey& key,
                                    const std::string& expected_comment) {
  using R = Result<Done>;
  // "Ed" is refused with its own sentence; only "ED" goes on to the key and signature checks.
  if (s.algorithm[0] == 'E' && s.algorithm[1] == 'd') return R::fail(kSignatureOldFormat);
  if (s.algorithm[0] != 'E' || s.algorithm[1] != 'D') return R::fail(kSignatureUnreadable);
  if (s.key_id != key.key_id) return R::fail(kSignatureOtherKey);
  // The global signature covers the signature bytes followed by the trusted comment, which binds
  // the two together.
  std::vector<unsigned char> signed_text(s.signature.begin(), s.signature.end());
  signed_text.insert(signed_text.end(), s.trusted_comment.begin(), s.trusted_comment.end());
  if (crypto_sign_verify_detached(s.global_signature.data(), signed_text.data(), signed_text.size(),
                                  key.public_key.data()) != 0)
    return R::fail(kSignatureMismatch);
  // The comment is compared only after its global signature has checked out.
  if (s.trusted_comment != expected_comment) return R::fail(kSignatureOtherVersion);
  return R::ok({});
}

Result<Done> check_signature_hash(const Signature& s, const MinisignKey& key, const Hash& hash) {
  // The signature is verified over the 64-byte hash, not over the file's bytes.
  if (crypto_sign_verify_detached(s.signature.data(), hash.data(), hash.size(),
                                  key.public_key.data()) != 0)
    return Result<Done>::fail(kSignatureMismatch);
  return Result<Done>::ok({});
}

std::string expected_trusted_comment(const std::string& version, const std::string& platform) {
  return "kelvara " + version + " " + platform;
}

}  // namespace kelvara::updater
