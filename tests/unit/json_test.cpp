/*
 * Checks the strict JSON reader and writer. parse_strict must refuse duplicate keys at any depth,
 * trailing text, invalid UTF-8 and empty input, with an error naming the cause. A read followed by
 * dump_strict must keep key order, and dump_strict must refuse invalid UTF-8.
 */
#include <gtest/gtest.h>

#include "base/json.h"

namespace kelvara {
namespace {

TEST(Json, StrictReadingRefuses) {
  struct Case {
    std::string text;
    const char* error_part;
  };
  const Case cases[] = {
      {R"({"a":1,"a":2})", "duplicate key \"a\""},
      {R"({"x":[{"b":1,"c":{"d":0,"d":1}}]})", "duplicate key \"d\""},
      {R"({"a":1} x)", "syntax error"},
      {R"({"a":1}{})", "syntax error"},
      {"\"\xff\"", "UTF-8"},
      {"\"\xed\xa0\x80\"", "UTF-8"},
      {"", "syntax error"},
  };
  for (const Case& c : cases) {
    // The result converts to false on failure and carries its reason in error.text. Each case
    // matches that reason only by substring.
    auto read = parse_strict(c.text);
    EXPECT_FALSE(read) << c.text;
    EXPECT_NE(read.error.text.find(c.error_part), std::string::npos)
        << c.text << " -> " << read.error.text;
  }
}

TEST(Json, StrictReadingKeepsOrderAndAllowsSameKeyInSiblings) {
  auto value = parse_strict(R"( {"z":1,"a":[{"k":1},{"k":2}],"m":{"k":3}} )");
  ASSERT_TRUE(value);
  EXPECT_EQ(*dump_strict(*value), R"({"z":1,"a":[{"k":1},{"k":2}],"m":{"k":3}})");
}

TEST(Json, StrictWritingRefusesInvalidUtf8) {
  auto refused = dump_strict(Json{{"k", "ok\xc3("}});
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("invalid UTF-8"), std::string::npos) << refused.error;
  EXPECT_EQ(*dump_strict(Json("é\u2028")), "\"é\u2028\"");
}

}  // namespace
}  // namespace kelvara
