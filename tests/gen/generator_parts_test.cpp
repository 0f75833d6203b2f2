// The generator's readers, on tables of cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <tuple>

#include "cpp_literal.h"
#include "files.h"
#include "gen_error.h"
#include "inline_script.h"
#include "semver.h"
#include "strict_json.h"

namespace {

// Each case pairs a page with the inline script bodies expected, in order. Tag names match in any
// case, and a script with a src attribute is dropped even when its body is empty. "src" inside
// another attribute's value does not count. Scripts inside comments and look-alike tags such as
// scripts and noscript are skipped, and bodies are kept byte for byte, CR and markup included.
TEST(GeneratorParts, InlineScripts) {
  struct Case {
    const char* html;
    std::vector<std::string> scripts;
  };
  const Case cases[] = {
      {"<script>a()</script>", {"a()"}},
      {"<SCRIPT type=\"module\">b()</Script>", {"b()"}},
      {"<script src=\"/x.js\"></script><script>c()</script>", {"c()"}},
      {"<script type=module SRC=/x.js></script>", {}},
      {"<script data-note=\"src=x\" nonce=\"1\">d()</script>", {"d()"}},  // "src" only as a value
      {"<!-- <script>e()</script> --><script>f()</script>", {"f()"}},
      {"<scripts>g()</scripts><noscript>h</noscript>", {}},
      {"<script>\r\n x = '<b>';\r</script><script>y()</script>", {"\r\n x = '<b>';\r", "y()"}},
  };
  // Streaming the html after the check makes a failure name its input.
  for (const Case& c : cases) EXPECT_EQ(kgen::inline_scripts(c.html), c.scripts) << c.html;
}

TEST(GeneratorParts, NewlinesAsTheParserSeesThem) {
  // CRLF becomes one LF and a lone CR becomes LF, so the trailing "\r\r\n" gives two newlines: the
  // first CR alone, then the CRLF pair.
  EXPECT_EQ(kgen::normalise_newlines("a\r\nb\rc\nd\r\r\n"), "a\nb\nc\nd\n\n");
  // LF followed by CR is not a pair: each turns into its own LF.
  EXPECT_EQ(kgen::normalise_newlines("\n\r"), "\n\n");
}

TEST(GeneratorParts, Versions) {
  const kgen::Version v = kgen::parse_version("0.2.1");
  EXPECT_EQ(std::tie(v.major, v.minor, v.patch), std::make_tuple(0u, 2u, 1u));
  const kgen::Version full = kgen::parse_version("12.0.3-rc.1+build-7");
  EXPECT_EQ(std::tie(full.major, full.minor, full.patch), std::make_tuple(12u, 0u, 3u));
  EXPECT_EQ(full.pre, "rc.1");
  EXPECT_EQ(full.build, "build-7");
  // Refused forms: a field with a leading zero, too few or too many fields, a non-numeric field,
  // an empty pre-release or build after "-" or "+", an empty identifier inside the pre-release,
  // and leading space.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1..3",
                          "1.2.3-a..b", " 1.2.3"})
    EXPECT_THROW(kgen::parse_version(bad), kgen::GenError) << bad;
}

TEST(GeneratorParts, StrictJson) {
  EXPECT_NO_THROW(kgen::parse_strict(R"({"a": {"k": 1}, "b": {"k": 2}})", "t"));
  EXPECT_NO_THROW(kgen::parse_strict(R"([{"k": 1}, {"k": 2}])", "t"));
  // Duplicate keys are refused at the top level and inside array elements alike, as are an
  // unterminated string, a byte that is not UTF-8, and text after the value.
  for (const char* bad : {R"({"a": 1, "a": 2})", R"({"x": [{"k": 1, "k": 1}]})",
                          R"({"a": "unterminated})", "{\"a\": \"\xff\"}", R"({"a": 1} x)"})
    EXPECT_THROW(kgen::parse_strict(bad, "t"), kgen::GenError) << bad;
}

TEST(GeneratorParts, RawLiteralDelimiterAvoidsTheText) {
  // The delimiter "kv" is used unless the text holds ")kv\""; the second text does, so the
  // delimiter becomes "kv0".
  EXPECT_EQ(kgen::exact_literal("a)\"b"), "R\"kv(a)\"b)kv\"");
  EXPECT_EQ(kgen::exact_literal("x)kv\"y"), "R\"kv0(x)kv\"y)kv0\"");
  // Bytes a raw literal would not keep as written go escaped.
  EXPECT_EQ(kgen::exact_literal("a\r\nb"), "\"a\\015\\nb\"");
}

TEST(GeneratorParts, UnchangedOutputKeepsItsTime) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("kelvara-gen-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "out.txt";
  EXPECT_TRUE(kgen::write_if_changed(file, "one"));
  // Setting the time ten seconds back lets a rewrite be told apart from an untouched file even
  // with coarse file times.
  const auto old_time = fs::last_write_time(file) - std::chrono::seconds(10);
  fs::last_write_time(file, old_time);
  EXPECT_FALSE(kgen::write_if_changed(file, "one"));
  EXPECT_EQ(fs::last_write_time(file), old_time);
  EXPECT_TRUE(kgen::write_if_changed(file, "two"));
  EXPECT_EQ(kgen::read_file(file), "two");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
            1);  // no temporary left
  fs::remove_all(dir);
}

}  // namespace
