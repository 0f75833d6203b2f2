/*
 * Tests the reports event layer in two parts. The first part covers pure classifiers that reduce
 * viewer names, file extensions, byte sizes and error texts to small fixed vocabularies, plus
 * take_chars. The second part runs the track command through ReportsEnv and reads back what it
 * records in env.sent. Each Track test that inspects output first calls telemetry_start and then
 * clears env.sent, so only the records made by the track call remain. The tests then check three
 * things: only kinds (never paths or document text) appear in those records, a viewer failure
 * produces an exception record before the event itself, and turning telemetry off stops all
 * sending.
 */
#include <gtest/gtest.h>

#include "docs/texts.h"
#include "reports/events.h"
#include "reports_test_support.h"

using kelvara::Json;
using kelvara::test::ReportsEnv;
namespace r = kelvara::reports;

namespace {

TEST(EventKinds, ViewerExtensionAndSize) {
  // viewer_kind matches only exact known names: a different case or a leading space gives "other",
  // and so does an empty string, while a missing viewer gives "none".
  const std::pair<std::optional<std::string>, std::string> viewers[] = {
      {"pdf", "pdf"},    {"word", "word"},       {"PDF", "other"},
      {" pdf", "other"}, {std::nullopt, "none"}, {"", "other"}};
  for (const auto& [in, out] : viewers) EXPECT_EQ(r::viewer_kind(in), out) << in.value_or("null");

  const std::pair<std::string, std::string> exts[] = {{" PDF ", "pdf"},
                                                      {".PDF", "other"},
                                                      {"", "none"},
                                                      {" \t\u3000", "none"},
                                                      {"doc", "other"},
                                                      {"\u212Aey", "key"},
                                                      {"\u0130N\u0130", "other"},
                                                      {"INI", "ini"},
                                                      {"aac", "aac"},
                                                      {"zsh", "zsh"},
                                                      {"woff2", "woff2"},
                                                      {"md\u00a0", "md"}};
  for (const auto& [in, out] : exts) EXPECT_EQ(r::ext_kind(in), out) << in;

  // Buckets use decimal megabytes with inclusive lower bounds: 999,999 is "<1MB", 1,000,000 starts
  // "1-10MB", and 1,000,000,000 already counts as ">1GB", as does UINT64_MAX.
  const std::pair<std::uint64_t, std::string> sizes[] = {{0, "<1MB"},
                                                         {999'999, "<1MB"},
                                                         {1'000'000, "1-10MB"},
                                                         {99'999'999, "10-100MB"},
                                                         {999'999'999, "100MB-1GB"},
                                                         {1'000'000'000, ">1GB"},
                                                         {UINT64_MAX, ">1GB"}};
  for (const auto& [in, out] : sizes) EXPECT_EQ(r::size_bucket(in), out) << in;
}

TEST(EventKinds, ErrorClasses) {
  // The shell's texts map by errno: ENOENT becomes file_missing, and both EACCES and EPERM become
  // permission. Among the free-form rows, "os error 1" matches but "os error 12" does not, so the
  // number is matched whole. "PASSWORD" in capitals still gives encrypted, so matching ignores
  // case. "has no rows" gives empty while "has none" falls through to other.
  const std::pair<std::string, std::string> cases[] = {
      // the shell's own rejection texts
      {kelvara::docs::cannot_open(ENOENT), "file_missing"},
      {kelvara::docs::cannot_open(EACCES), "permission"},
      {kelvara::docs::cannot_read(EPERM), "permission"},
      {std::string(kelvara::docs::kTooBig), "too_big"},
      {std::string(kelvara::docs::kNotText), "invalid_file"},
      {std::string(kelvara::docs::kIsFolder), "invalid_file"},
      {std::string(kelvara::docs::kBytesMissing), "other"},
      // first class wins; exact pattern ends
      {"The file is too big to read and could not be read.", "too_big"},
      {"Failed (os error 13)", "permission"},
      {"Failed (os error 1)", "permission"},
      {"Failed (os error 12)", "other"},
      {"Failed (os error 2)", "file_missing"},
      {"Enter the PASSWORD", "encrypted"},
      {"The sheet has no rows", "empty"},
      {"The sheet has none", "other"},
      {"Unexpected token < in JSON", "invalid_file"},
      {"Could not load the font", "load_failed"},
      {"Something happened", "other"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(r::error_class(in), out) << in;
}

// Counts Unicode scalar values, not bytes. With a limit of 6, h, é, l, l, o and the emoji are kept
// (10 bytes) and the "!" is dropped. Input shorter than the limit comes back unchanged.
TEST(EventKinds, TakeCharsCountsScalars) {
  EXPECT_EQ(r::take_chars("h\u00e9llo\U0001F600!", 6), "h\u00e9llo\U0001F600");
  EXPECT_EQ(r::take_chars("ab", 300), "ab");
  EXPECT_EQ(r::take_chars(std::string(1000, 'x'), 300).size(), 300u);
}

// The event may be an object with named fields or an array in the positions event, viewer, ext,
// then size (for document_opened) or error (for viewer_failed). Unknown object keys are ignored,
// but surplus array elements are rejected. size must be a plain non-negative integer literal: -1,
// 1.5 and even the whole number 1e3 are refused. Rejections answer false with the fixed prefix
// followed by the reason, and accepted events answer true with "null".
TEST(Track, ArgumentRejections) {
  ReportsEnv env;
  const std::string prefix = "The argument event of command track is not valid: ";
  const std::pair<const char*, std::string> cases[] = {
      {R"({"ext":"pdf","size":1})", "missing field `event`"},
      {R"({"event":"opened","ext":"pdf","size":1})",
       "unknown variant `opened`, expected `document_opened` or `viewer_failed`"},
      {R"({"event":"viewer_failed","ext":"pdf"})", "missing field `error`"},
      {R"({"event":"document_opened","ext":"pdf","size":-1})",
       "invalid type: number, expected an unsigned 64-bit integer for `size`"},
      {R"({"event":"document_opened","ext":"pdf","size":1.5})",
       "invalid type: number, expected an unsigned 64-bit integer for `size`"},
      {R"({"event":"document_opened","ext":"pdf","size":1e3})",
       "invalid type: number, expected an unsigned 64-bit integer for `size`"},
      {R"({"event":"document_opened","ext":5,"size":1})",
       "invalid type: number, expected a string for `ext`"},
      {R"({"event":"document_opened","viewer":1,"ext":"pdf","size":1})",
       "invalid type: number, expected a string for `viewer`"},
      {R"(["document_opened",null,"pdf"])", "missing field `size`"},
      {R"(["document_opened",null,"pdf",1,2])", "trailing elements in `Event`"},
      {R"([])", "missing field `event`"},
  };
  for (const auto& [event, reason] : cases) {
    // track takes one argument named event, so the parsed event is wrapped under that key.
    Json args = {{"event", Json::parse(event)}};
    EXPECT_EQ(env.call("track", args), (kelvara::test::Answer{false, prefix + reason})) << event;
  }
  const char* accepted[] = {
      R"({"size":3,"ext":"md","event":"document_opened","other":1})",
      R"(["document_opened","pdf","pdf",3])",
      R"(["viewer_failed",null,"pdf","bad"])",
      R"({"event":"viewer_failed","ext":"pdf","error":"bad","path":null})",
  };
  for (const char* event : accepted)
    EXPECT_EQ(env.call("track", {{"event", Json::parse(event)}}),
              (kelvara::test::Answer{true, "null"}))
        << event;
}

TEST(Track, OpenedDocumentCarriesOnlyKinds) {
  ReportsEnv env;
  // Starting telemetry may send records of its own, so env.sent is cleared to leave only what
  // track sends.
  env.call("telemetry_start", {{"existing", false}});
  env.sent.clear();
  env.call("track", {{"event", Json::parse(R"({"event":"document_opened","viewer":"pdf",
            "ext":" PDF ","size":1000000})")}});
  ASSERT_EQ(env.sent.size(), 1u);
  // Comparing the dumped text pins both the key order and the exact key set. " PDF " arrives as
  // "pdf" and 1000000 as "1-10MB", with only app_version, arch and os added.
  EXPECT_EQ(
      env.sent[0]["properties"].dump(),
      R"({"app_version":"0.2.1","arch":"x86_64","ext":"pdf","os":"linux","size":"1-10MB","viewer":"pdf"})");
}

TEST(Track, ViewerFailureSendsExceptionThenEvent) {
  ReportsEnv env;
  env.call("telemetry_start", {{"existing", false}});
  env.sent.clear();
  const std::string path = "/home/annabel/Secret Plans/tax return.pdf";
  // The error starts with spaces, contains a full path and ends with 1000 filler characters, so
  // trimming, scrubbing and length handling all apply.
  std::string error = "  Invalid PDF structure in " + path + " " + std::string(1000, 'x');
  env.call(
      "track",
      {{"event", {{"event", "viewer_failed"}, {"ext", "pdf"}, {"error", error}, {"path", path}}}});
  // Two records go out for one failure, the exception first and then the event.
  ASSERT_EQ(env.names(), (std::vector<std::string>{"$exception", "viewer_failed"}));
  const Json& failed = env.sent[1]["properties"];
  std::string detail = failed["error_detail"].get<std::string>();
  EXPECT_EQ(detail, "invalid_file");
  // Neither record may contain the folder name from the path, and neither may contain the user
  // name from it.
  EXPECT_EQ(env.sent[0].dump().find("Secret"), std::string::npos);
  EXPECT_EQ(env.sent[1].dump().find("annabel"), std::string::npos);
  EXPECT_EQ(failed["error"], "invalid_file");

  // The exception record carries every property of the failure event plus the exception fields.
  // Because no viewer was given, the viewer kind is "none", and that appears in the fingerprint,
  // the frame filename and the type.
  Json expected_exception = failed;
  expected_exception["$exception_fingerprint"] = "viewer:none:invalid_file";
  expected_exception["$exception_level"] = "error";
  expected_exception["$exception_list"] =
      Json::parse(R"([{"mechanism":{"handled":true,"synthetic":true},
      "stacktrace":{"frames":[{"filename":"src/viewers/none","function":"none viewer","in_app":true,
      "lang":"javascript","module":"viewers","platform":"custom","resolved":true}],"type":"raw"},
      "type":"none invalid_file"}])");
  expected_exception["$exception_list"][0]["value"] = detail;
  EXPECT_EQ(nlohmann::json(env.sent[0]["properties"]), nlohmann::json(expected_exception));
  // keys go out sorted
  EXPECT_EQ(env.sent[0]["properties"].begin().key(), "$exception_fingerprint");

  // Once telemetry is switched off, a later failure sends nothing.
  env.call("set_telemetry", {{"on", false}});
  env.sent.clear();
  env.call("track", {{"event", {{"event", "viewer_failed"}, {"ext", "pdf"}, {"error", "x"}}}});
  EXPECT_TRUE(env.sent.empty());
}

TEST(Track, ViewerFailureSendsNoDocumentText) {
  ReportsEnv env;
  env.call("telemetry_start", {{"existing", false}});
  // The first two errors carry document content after a known leading phrase that sets the class;
  // the last has no such phrase and gives other. Neither the content token nor the phrase "could
  // not" may appear in either record.
  const std::pair<std::string, std::string> cases[] = {
      {"This diagram could not be drawn. Parse error on line 2:\n...ret: swordfish-42\n---^",
       "invalid_file"},
      {"This email could not be read. Unexpected token in swordfish-42", "invalid_file"},
      {"swordfish-42", "other"},
  };
  for (const auto& [error, kind] : cases) {
    env.sent.clear();
    env.call(
        "track",
        {{"event",
          {{"event", "viewer_failed"}, {"viewer", "diagram"}, {"ext", "mmd"}, {"error", error}}}});
    ASSERT_EQ(env.sent.size(), 2u) << error;
    for (const Json& sent : env.sent) {
      EXPECT_EQ(sent.dump().find("swordfish"), std::string::npos) << sent.dump();
      EXPECT_EQ(sent.dump().find("could not"), std::string::npos) << sent.dump();
    }
    EXPECT_EQ(env.sent[1]["properties"]["error_detail"], kind);
    EXPECT_EQ(env.sent[0]["properties"]["$exception_list"][0]["value"], kind);
  }
}

// Unlike the end of the previous test, consent is withdrawn right after start, before any track
// call has been made.
TEST(Track, ViewerFailureIsNotSentWithoutConsent) {
  ReportsEnv env;
  env.call("telemetry_start", {{"existing", false}});
  env.call("set_telemetry", {{"on", false}});
  env.sent.clear();
  env.call("track", {{"event", {{"event", "viewer_failed"}, {"ext", "pdf"}, {"error", "x"}}}});
  EXPECT_TRUE(env.sent.empty());
}

}  // namespace
