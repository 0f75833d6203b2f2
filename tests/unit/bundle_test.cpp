/*
 * Tests trusted_bundle, which accepts an APPIMAGE path only when APPDIR is an absolute folder that
 * contains the running program, and then reports the file the APPIMAGE names, after following
 * links, as its target. Also tests without_bundle_variables, which removes the bundle's own
 * variables from a null-terminated environment and keeps the rest in order.
 */
#include "core/bundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Only an APPDIR that holds the running program makes APPIMAGE count: a
// leaked APPIMAGE would have the updater overwrite another program's file.
TEST(Bundle, TrustedOnlyWhenAppdirHoldsTheProgram) {
  // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/kelvara-bundle-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const std::string image = (dir / "Kelvara.AppImage").string();
  std::ofstream(image) << "bundle";
  fs::create_symlink(image, dir / "link.AppImage");
  const std::string appdir = (dir / "mnt").string(), exe = appdir + "/usr/bin/kelvara";

  struct Row {
    const char* name;
    const char *appdir, *appimage;
    std::string exe;
    std::optional<std::string> target;
  };
  const std::string slash_appdir = appdir + "/";
  const std::string link = (dir / "link.AppImage").string(), gone = (dir / "gone").string();
  // A final slash on APPDIR still matches. "APPDIR a name prefix" shows that containment is
  // decided per path component: appdir + "2/..." starts with APPDIR's text but is not inside it.
  const Row rows[] = {
      {"bundle", appdir.c_str(), image.c_str(), exe, image},
      {"APPDIR with a final slash", slash_appdir.c_str(), image.c_str(), exe, image},
      {"APPIMAGE through a link", appdir.c_str(), link.c_str(), exe, image},
      {"no APPDIR", nullptr, image.c_str(), exe, std::nullopt},
      {"no APPIMAGE", appdir.c_str(), nullptr, exe, std::nullopt},
      {"empty APPIMAGE", appdir.c_str(), "", exe, std::nullopt},
      {"relative APPDIR", "mnt", image.c_str(), exe, std::nullopt},
      {"program elsewhere", appdir.c_str(), image.c_str(), "/usr/bin/kelvara", std::nullopt},
      {"APPDIR a name prefix", appdir.c_str(), image.c_str(), appdir + "2/usr/bin/kelvara",
       std::nullopt},
      {"missing APPIMAGE", appdir.c_str(), gone.c_str(), exe, std::nullopt},
  };
  for (const Row& row : rows) {
    auto bundle = trusted_bundle(row.appdir, row.appimage, row.exe);
    // Only the target is compared, and a refusal stands as nullopt.
    EXPECT_EQ(bundle ? std::optional(bundle->target) : std::nullopt, row.target) << row.name;
  }
  fs::remove_all(dir);
}

TEST(Bundle, VariablesLeftOut) {
  // APPIMAGE_EXTRA survives, so only whole names are removed, not everything sharing the prefix.
  const char* given[] = {"APPIMAGE=/a.AppImage", "APPDIR=/tmp/.mount", "ARGV0=kelvara", "OWD=/home",
                         "APPIMAGE_EXTRA=1",     "PATH=/usr/bin",      "HOME=/home",    nullptr};
  EXPECT_EQ(without_bundle_variables(const_cast<char* const*>(given)),
            (std::vector<std::string>{"APPIMAGE_EXTRA=1", "PATH=/usr/bin", "HOME=/home"}));
}

}  // namespace
}  // namespace kelvara
