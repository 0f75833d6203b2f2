// The page's settings file shared by running copies.
#include "core/page_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/json.h"
#include "docs_test_support.h"

namespace kelvara {
namespace {

using test::file_bytes;
using test::TempDir;
using test::write_file;

// Fails the current test if the file cannot be read, and returns an empty map so the caller's
// comparison still runs.
SettingTexts file_texts(const std::string& path) {
  std::optional<SettingTexts> texts = read_page_settings(path);
  EXPECT_TRUE(texts) << path;
  return texts.value_or(SettingTexts{});
}

TEST(PageSettings, TwoCopiesSeeTheirOwnWritesAtOnceAndKeepEachOthersKeys) {
  TempDir dir;
  const std::string path = dir / "app/page-settings.json";
  // Two objects on one path stand for two running copies. Each sees its own changes at once,
  // before saving, but not the other's.
  PageSettings a(path), b(path);
  a.change({{"preview.appearance", "{\"scheme\":\"dim\"}"}, {"preview.pop.pop-1", "\"/a.txt\""}});
  b.change({{"preview.zoom", "1.5"}});
  EXPECT_EQ(a.items().at("preview.appearance"), "{\"scheme\":\"dim\"}");
  EXPECT_EQ(b.items().at("preview.zoom"), "1.5");
  EXPECT_FALSE(a.items().contains("preview.zoom"));
  // save_pending returns an empty string on success. Saves merge into what is on disk, so b's save
  // keeps a's keys.
  EXPECT_EQ(a.save_pending(), "");
  EXPECT_EQ(b.save_pending(), "");
  // nullopt removes a key, and the removal reaches the file even though this copy never loaded it,
  // so pop-1 written by a is gone.
  b.change({{"preview.pop.pop-1", std::nullopt}});  // a key this copy never loaded
  EXPECT_EQ(b.save_pending(), "");

  SettingTexts expected{{"preview.appearance", "{\"scheme\":\"dim\"}"}, {"preview.zoom", "1.5"}};
  EXPECT_EQ(file_texts(path), expected);
  EXPECT_EQ(PageSettings(path).items(), expected);
  // The file gets mode 0600, and afterwards only the file and its .lock remain in the folder.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(dir / "app"))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"page-settings.json", "page-settings.json.lock"}))
      << "no temporary file left";
}

TEST(PageSettings, SavesFromTwoProcessesAtOnceLoseNoKey) {
  TempDir dir;
  const std::string path = dir / "page-settings.json";
  // Two forked children each save 40 distinct keys concurrently; ending with 80 keys shows no save
  // overwrote another. _exit leaves the child at once and reports failure through its status.
  constexpr int kSaves = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      bool ok = true;
      for (int i = 0; i < kSaves; ++i)
        ok = save_page_settings(path, {{"copy" + std::to_string(c) + "." + std::to_string(i), "1"}})
                 .empty() &&
             ok;
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(file_texts(path).size(), 2u * kSaves);
}

TEST(PageSettings, FileStates) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    std::optional<SettingTexts> loaded;
    bool saved;
    bool folder = false;  // a folder in the file's place
  };
  const std::string big = "{\"k\":\"" + std::string(kPageSettingsLimit, 'x') + "\"}";
  // Bad JSON, a duplicate key or a non-object loads as empty and is replaced on save, and non-text
  // values are dropped. A folder in the way or an over-limit file loads as nullopt and refuses the
  // save, leaving the bytes untouched. "big" exceeds kPageSettingsLimit because its x's alone
  // equal the limit.
  const Case cases[] = {
      {"missing", std::nullopt, SettingTexts{}, true},
      {"not JSON", std::string("{\"preview.zoom\":"), SettingTexts{}, true},
      {"a duplicate key", std::string(R"({"a":"1","a":"2"})"), SettingTexts{}, true},
      {"not an object", std::string(R"(["a"])"), SettingTexts{}, true},
      {"texts kept, other values dropped", std::string(R"({"a":"1","b":2,"c":null})"),
       SettingTexts{{"a", "1"}}, true},
      {"a folder", std::nullopt, std::nullopt, false, true},
      {"over the limit", big, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "page-settings.json";
    if (c.bytes) write_file(path, *c.bytes);
    if (c.folder) std::filesystem::create_directory(path);
    EXPECT_EQ(read_page_settings(path), c.loaded);

    std::string error = save_page_settings(path, {{"z", "9"}});
    EXPECT_EQ(error.empty(), c.saved) << error;
    if (c.saved) {
      SettingTexts expected = c.loaded.value_or(SettingTexts{});
      expected["z"] = "9";
      EXPECT_EQ(file_texts(path), expected);
    } else if (c.bytes) {
      EXPECT_EQ(file_bytes(path).size(), c.bytes->size()) << "left as it was";
    }
  }
}

TEST(PageSettings, AFailedSaveStaysQueuedBehindNewerChanges) {
  TempDir dir;
  write_file(dir / "blocked", "a file where the folder should be");
  const std::string path = dir / "blocked/page-settings.json";
  PageSettings settings(path);
  // Within one change the later entry wins, so preview.gone ends up absent.
  settings.change({{"preview.zoom", "2"},
                   {"preview.recent", "[]"},
                   {"preview.gone", "1"},
                   {"preview.gone", std::nullopt}});
  EXPECT_FALSE(settings.items().contains("preview.gone"));
  // The parent is a regular file, so saving fails. The failed change stays queued and merges with
  // the newer zoom, and one save writes both once the blocker is gone.
  EXPECT_NE(settings.save_pending(), "");
  settings.change({{"preview.zoom", "3"}});

  std::filesystem::remove(dir / "blocked");
  EXPECT_EQ(settings.save_pending(), "");
  EXPECT_EQ(file_texts(path), (SettingTexts{{"preview.recent", "[]"}, {"preview.zoom", "3"}}));
  EXPECT_EQ(settings.save_pending(), "") << "nothing left to save";
}

}  // namespace
}  // namespace kelvara
