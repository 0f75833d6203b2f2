/*
 * Tests the updater's minisign key and signature checks. Inputs come from keys and signatures made
 * in-process by SigningKey and, when the minisign tool is installed, from files minisign writes
 * itself. Each MinisignFiles test gets a fresh folder from mkdtemp in SetUp, removed in TearDown.
 * generate() must run before sign(), because sign reads the k.key it leaves there. verify() runs
 * the two checks in install order: the header first, then the hash of the written file. Each table
 * row pairs an input with the expected error constant, or with nullptr for acceptance.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "base/minisign_key.h"
#include "updater/signature.h"
#include "updater_test_support.h"

namespace kelvara::updater {
namespace {

namespace fs = std::filesystem;
using test::base64;
using test::read_file;
using test::SigningKey;

// The trusted comment that good signatures carry; verify passes it as the expected one, so a
// signature whose comment names another version or platform is refused with
// kSignatureOtherVersion.
const std::string kComment = "kelvara 0.2.2 linux-x86_64-appimage";

// Exit status 0 from the shell lookup means a minisign binary is on PATH; tests skip only their
// minisign parts when it is absent.
bool have_minisign() {
  return std::system("command -v minisign >/dev/null 2>&1") == 0;
}

class MinisignFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather than
    // a literal.
    char tmpl[] = "/tmp/kelvara-minisign-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // minisign -G in the test folder; answers the setting (base64 of the .pub).
  std::string generate() {
    // -W makes a key with no password, so the later -S runs without a prompt; -f lets it
    // overwrite.
    const std::string cmd = "minisign -G -W -f -p " + dir_.string() + "/k.pub -s " + dir_.string() +
                            "/k.key >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // Base64 of the whole .pub file, the same form SigningKey::setting() builds, because the
    // decoder takes the full file rather than the key line alone.
    return base64(read_file(dir_ / "k.pub"));
  }
  // minisign -S of `file`; answers the feed's field (base64 of the .minisig).
  std::string sign(const std::string& file, const std::string& extra) {
    // minisign writes payload.minisig beside the payload; each call overwrites both, and `extra`
    // "-l" asks for the legacy format checked below.
    std::ofstream(dir_ / "payload", std::ios::binary) << file;
    const std::string cmd = "minisign -S -W " + extra + " -s " + dir_.string() + "/k.key -m " +
                            dir_.string() + "/payload -t '" + kComment + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return base64(read_file(dir_ / "payload.minisig"));
  }
  fs::path dir_;
};

// The key check the generator runs on the build setting.
TEST_F(MinisignFiles, KeyDecoding) {
  const SigningKey key = SigningKey::make();
  const std::string good = key.setting();
  std::string error;
  auto decoded = decode_minisign_key(good, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->key_id, key.id);
  EXPECT_EQ(decoded->public_key, key.pk);

  // 8 id bytes plus 32 key bytes make 40; with the 2-byte algorithm tag a key line holds 42, so
  // dropping one byte gives the 41 of the third row, while "Ex" keeps 42 bytes but a wrong tag.
  const std::string id_and_key = SigningKey::bytes(key.id) + SigningKey::bytes(key.pk);
  auto pub_file = SigningKey::pub_file;
  // The 113-byte .pub file encodes to 152 characters, so substr(1) gives 151; the second row keeps
  // 152 characters but ends in a non-base64 character.
  const std::pair<std::string, std::string> refused[] = {
      {good.substr(1), "it has 151 characters, not 152"},
      {std::string(151, 'A') + "*", "it is not base64"},
      {pub_file("Ed" + id_and_key.substr(1)), "holds 41 bytes, not 42"},
      {pub_file("Ex" + id_and_key), "not an Ed25519 key"},
  };
  for (const auto& [setting, why] : refused) {
    error.clear();
    EXPECT_FALSE(decode_minisign_key(setting, &error)) << why;
    // The error only has to contain the reason text, not equal it.
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }

  // The skip comes after the in-process checks, so they still run and count without minisign.
  if (!have_minisign()) GTEST_SKIP() << "minisign is not installed";
  EXPECT_TRUE(decode_minisign_key(generate(), &error)) << error;
}

// Both steps as the install runs them: the header before the download,
// the hash once the file is written.
Result<Done> verify(const std::string& field, const std::string& setting, const std::string& file) {
  std::string error;
  const auto key = decode_minisign_key(setting, &error);
  if (!key) return Result<Done>::fail("key: " + error);
  // A field that fails to parse returns the parser's error unprefixed, which is why the table can
  // expect kSignatureUnreadable exactly.
  const auto signature = read_signature(field);
  if (!signature) return Result<Done>::fail(signature.error);
  if (auto header = check_signature_header(*signature, *key, kComment); !header) return header;
  Hash hash;
  // The same unkeyed generichash as SigningKey::sign, with the output length taken from Hash's
  // size.
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(file.data()),
                     file.size(), nullptr, 0);
  return check_signature_hash(*signature, *key, hash);
}

// Turns a feed field back into the .minisig text; it is used only on fields that sign() produced,
// which always decode.
std::string decoded(const std::string& field) {
  std::string error;
  auto bytes = decode_base64(field, &error);
  return std::string(bytes->begin(), bytes->end());
}

TEST_F(MinisignFiles, SignatureTable) {
  const SigningKey key = SigningKey::make(), other = SigningKey::make();
  const std::string file = "#!/bin/sh\nexit 0\n" + std::string(4096, 'x');
  std::string flipped = file;
  // Index 100 falls in the run of 'x' after the 17-byte script, so one bit changes and 'x' becomes
  // 'y'.
  flipped[100] ^= 1;
  const std::string good = key.sign(file, kComment);
  std::string edited = decoded(good);
  // The comment is changed after signing, so the global signature over signature-plus-comment no
  // longer matches; the row expects kSignatureMismatch rather than kSignatureOtherVersion.
  edited.replace(edited.find("kelvara 0.2.2"), 13, "kelvara 0.2.3");
  // Searching back from size()-2 skips the final newline and finds the one before the last line,
  // so the substring keeps three lines and drops the global signature.
  const std::string three_lines =
      decoded(good).substr(0, decoded(good).rfind('\n', decoded(good).size() - 2) + 1);

  struct Row {
    const char* name;
    std::string field, file;
    const char* expected;  // nullptr: accepted
  };
  // All rows verify against key.setting(), so "another key" differs only in id and key; "legacy"
  // signs the raw file under the "Ed" tag and is refused; "not base64 inside" has valid outer
  // base64 but unreadable inner lines.
  const Row rows[] = {
      {"good", good, file, nullptr},
      {"CRLF lines", key.sign(file, kComment, false, "\r\n"), file, nullptr},
      {"one byte flipped", good, flipped, kSignatureMismatch},
      {"another key", other.sign(file, kComment), file, kSignatureOtherKey},
      {"edited trusted comment", base64(edited), file, kSignatureMismatch},
      {"comment for 0.2.0", key.sign(file, "kelvara 0.2.0 linux-x86_64-appimage"), file,
       kSignatureOtherVersion},
      {"comment for another platform", key.sign(file, "kelvara 0.2.2 linux-aarch64-appimage"), file,
       kSignatureOtherVersion},
      {"legacy", key.sign(file, kComment, true), file, kSignatureOldFormat},
      {"three lines", base64(three_lines), file, kSignatureUnreadable},
      {"bad base64", good.substr(0, good.size() - 1) + "*", file, kSignatureUnreadable},
      {"not base64 inside", base64("untrusted comment: x\n!!!\ntrusted comment: x\n!!!\n"), file,
       kSignatureUnreadable},
  };
  for (const Row& row : rows) {
    auto result = verify(row.field, key.setting(), row.file);
    if (row.expected == nullptr)
      EXPECT_TRUE(result) << row.name << ": " << result.error;
    else
      EXPECT_EQ(result.error, row.expected) << row.name;
  }

  // minisign-made signatures: the default format is accepted, -l gives the legacy refusal, and a
  // flipped byte gives a mismatch.
  if (!have_minisign()) GTEST_SKIP() << "minisign is not installed";
  const std::string setting = generate();
  auto by_minisign = verify(sign(file, ""), setting, file);
  EXPECT_TRUE(by_minisign) << by_minisign.error;
  EXPECT_EQ(verify(sign(file, "-l"), setting, file).error, kSignatureOldFormat);
  EXPECT_EQ(verify(sign(file, ""), setting, flipped).error, kSignatureMismatch);
}

}  // namespace
}  // namespace kelvara::updater
