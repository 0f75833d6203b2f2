/*
 * Tests the title-bar split setting in window.json under the app's data folder. split_from_text
 * accepts only a lone true in {"split":...} or [...]. The file tests point XDG_DATA_HOME and HOME
 * at a TempDir through ScopedEnv. They check the exact bytes written, reads of odd file types, and
 * the errors when no folder can be made.
 */
#include "core/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "docs_test_support.h"

namespace kelvara {
namespace {

// Whole file as bytes, to compare the exact written format.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TitleBarSplit, ReadsOnlyTrueRecords) {
  // Trailing whitespace is accepted but trailing text is not, and a repeated key is refused even
  // when both values are true.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"split":true})", true},
      {R"({"split":true,"x":1})", true},
      {R"([true])", true},
      {"{\"split\":true}\n\n", true},
      {R"({"split":false})", false},
      {R"({"split":"yes"})", false},
      {R"({"split":1})", false},
      {R"({"split":null})", false},
      {R"({})", false},
      {R"([])", false},
      {R"([true,1])", false},
      {R"([{"split":true}])", false},
      {R"({"split":true} x)", false},
      {R"({"split":true,"split":true})", false},
      {"not json", false},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(split_from_text(text), want) << text;
}

TEST(TitleBarSplit, WritesAndReadsTheFile) {
  test::TempDir dir;
  test::ScopedEnv data("XDG_DATA_HOME", dir.path() + "/data");
  const std::string file = dir.path() + "/data/com.dornwick.kelvara/window.json";
  EXPECT_EQ(window_settings_path(), file);
  EXPECT_FALSE(read_title_bar_split());
  // Writing false and then true leaves the two-space-indented object with no trailing newline.
  ASSERT_TRUE(write_title_bar_split(false));
  ASSERT_TRUE(write_title_bar_split(true));
  EXPECT_EQ(read_bytes(file), "{\n  \"split\": true\n}");
  EXPECT_TRUE(read_title_bar_split());

  // A FIFO, a device and an oversized file read as false at once.
  ::unlink(file.c_str());
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(read_title_bar_split());
  ::unlink(file.c_str());
  // /dev/zero would give endless bytes; the 70 KiB file parses as true, so its refusal shows a
  // size limit below that.
  ASSERT_EQ(::symlink("/dev/zero", file.c_str()), 0);
  EXPECT_FALSE(read_title_bar_split());
  ::unlink(file.c_str());
  test::write_file(file, std::string(70 * 1024, ' ') + R"({"split":true})");
  EXPECT_FALSE(read_title_bar_split());
  ::unlink(file.c_str());
  ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
  EXPECT_FALSE(read_title_bar_split());
}

TEST(TitleBarSplit, FolderResolutionAndErrors) {
  test::TempDir dir;
  {
    // A relative XDG_DATA_HOME is ignored and the path falls back to HOME/.local/share.
    test::ScopedEnv data("XDG_DATA_HOME", "rel/dir");
    test::ScopedEnv home("HOME", "/h");
    EXPECT_EQ(window_settings_path(), "/h/.local/share/com.dornwick.kelvara/window.json");
  }
  {
    test::ScopedEnv data("XDG_DATA_HOME", nullptr);
    // With both variables unusable there is no path; writing fails with that message and reading
    // gives false.
    test::ScopedEnv home("HOME", "relative");
    EXPECT_FALSE(window_settings_path());
    EXPECT_EQ(write_title_bar_split(true).error, "No folder for the app's data");
    EXPECT_FALSE(read_title_bar_split());
  }
  {
    // A plain file where the app folder goes makes creating the folder fail with errno 17.
    test::write_file(dir.path() + "/com.dornwick.kelvara", "x");
    test::ScopedEnv data("XDG_DATA_HOME", dir.path());
    EXPECT_EQ(write_title_bar_split(true).error, "File exists (os error 17)");
    EXPECT_FALSE(read_title_bar_split());
  }
  {
    // XDG_DATA_HOME itself is a file, so creating beneath it fails with errno 20.
    test::write_file(dir.path() + "/plain", "x");
    test::ScopedEnv data("XDG_DATA_HOME", dir.path() + "/plain");
    EXPECT_EQ(write_title_bar_split(true).error, "Not a directory (os error 20)");
  }
}

}  // namespace
}  // namespace kelvara
