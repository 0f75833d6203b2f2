/*
 * Tests the reading side of file-type defaults. file_types_worker reports, per extension, whether
 * the program's entry is the default for that extension's first MIME type, going through the
 * mimeapps.list files in XDG order. default_apps_state builds the JSON state shown to the page.
 * groups_from_config turns a configuration text into labelled extension groups, and
 * file_type_groups returns the embedded list. Where gio is installed, marked cases are checked
 * against GLib's answer too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "defaults/file_types.h"
#include "defaults/groups.h"
#include "defaults/xdg.h"
#include "defaults_test_support.h"

namespace kelvara {
namespace {

using test::put;
using test::XdgHome;

// A real program, so that GLib does not skip the entry naming it.
const std::string kExe = std::filesystem::canonical(KELVARA_DEFAULTS_CLI).string();
// The section header every default list here starts with.
const char* kDA = "[Default Applications]\n";

// A home with the program's entry, other real entries and a small MIME
// database: md is text/markdown, im is image/x-a (80) then image/x-b (50).
XdgHome fixture_home() {
  // Both entries claim text/markdown, so only the mimeapps lists decide between them.
  XdgHome home;
  test::desktop_entry(home / "sys/applications/kelvara.desktop", kExe, "text/markdown;");
  test::desktop_entry(home / "sys/applications/other.desktop", "/usr/bin/true", "text/markdown;");
  // For *.im, image/x-a has weight 80 and image/x-b 50, so im's first type is image/x-a.
  put(home / "sys/mime/globs2",
      "50:text/markdown:*.md\n80:image/x-a:*.im\n50:image/x-b:*.im\n50:text/plain:*.txt\n");
  return home;
}

// Asks for one extension and returns its single flag.
bool md_ours(const XdgHome& home, const std::string& ext = "md") {
  return defaults::file_types_worker(home.env(), kExe, {ext}).front();
}

TEST(DefaultsFileTypes, OursFlags) {
  struct Case {
    const char* name;
    std::function<void(XdgHome&)> setup;
    bool ours;
    bool glib_agrees;  // GLib reads these lists the same way
  };
  const Case cases[] = {
      {"first entry counts",
       [](XdgHome& h) {
         // Only the first id on the line counts, so other.desktop ahead of kelvara.desktop makes
         // it not ours.
         put(h / "cfg/mimeapps.list",
             std::string(kDA) + "text/markdown=other.desktop;kelvara.desktop;\n");
       },
       false, true},
      {"empty entry passes on to the next list",
       [](XdgHome& h) {
         // An empty value does not settle the type; the search goes on to the list under
         // XDG_CONFIG_DIRS.
         put(h / "cfg/mimeapps.list", std::string(kDA) + "text/markdown=;\n");
         put(h / "etc/mimeapps.list", std::string(kDA) + "text/markdown=kelvara.desktop;\n");
         h.vars["XDG_CONFIG_DIRS"] = h / "etc";
       },
       true, true},
      {"desktop list first",
       [](XdgHome& h) {
         // With XDG_CURRENT_DESKTOP set to GNOME, gnome-mimeapps.list is read before
         // mimeapps.list; the reversed case shows the desktop list winning both ways.
         h.vars["XDG_CURRENT_DESKTOP"] = "GNOME";
         put(h / "cfg/gnome-mimeapps.list", std::string(kDA) + "text/markdown=kelvara.desktop;\n");
         put(h / "cfg/mimeapps.list", std::string(kDA) + "text/markdown=other.desktop;\n");
       },
       true, true},
      {"desktop list first, reversed",
       [](XdgHome& h) {
         h.vars["XDG_CURRENT_DESKTOP"] = "GNOME";
         put(h / "cfg/gnome-mimeapps.list", std::string(kDA) + "text/markdown=other.desktop;\n");
         put(h / "cfg/mimeapps.list", std::string(kDA) + "text/markdown=kelvara.desktop;\n");
       },
       false, true},
      {"applications folder list",
       [](XdgHome& h) {
         // The list in the data home's applications folder is read as well.
         put(h / "data/applications/mimeapps.list",
             std::string(kDA) + "text/markdown=kelvara.desktop;\n");
       },
       true, true},
      {"only added",
       [](XdgHome& h) {
         // An Added Associations line alone makes no default.
         put(h / "cfg/mimeapps.list", "[Added Associations]\ntext/markdown=kelvara.desktop;\n");
       },
       false, false},
      {"spaced header",
       [](XdgHome& h) {
         // Spaces inside the header's brackets make it an unknown section, while spaces around a
         // key and its value are trimmed.
         put(h / "cfg/mimeapps.list", "[ Default Applications ]\ntext/markdown=kelvara.desktop;\n");
       },
       false, true},
      {"spaced key",
       [](XdgHome& h) {
         put(h / "cfg/mimeapps.list", std::string(kDA) + " text/markdown = kelvara.desktop;\n");
       },
       true, true},
  };
  for (const Case& c : cases) {
    XdgHome home = fixture_home();
    c.setup(home);
    EXPECT_EQ(md_ours(home), c.ours) << c.name;
    // GLib is asked only when gio exists and the case is marked as one it reads the same way.
    if (c.glib_agrees && test::have_program("gio")) {
      EXPECT_EQ(test::gio_default(home, "text/markdown") == "kelvara.desktop", c.ours)
          << c.name << " (gio)";
    }
  }
}

TEST(DefaultsFileTypes, OnlyTheFirstTypeAndOnlyKnownExtensions) {
  XdgHome home = fixture_home();
  // The list names kelvara for image/x-b, but im's first type is image/x-a (weight 80 over 50), so
  // im is false. "nothing" has no glob and is false; md is true.
  put(home / "cfg/mimeapps.list",
      std::string(kDA) + "image/x-b=kelvara.desktop;\ntext/markdown=kelvara.desktop;\n");
  EXPECT_EQ(defaults::file_types_worker(home.env(), kExe, {"im", "nothing", "md"}),
            (std::vector<bool>{false, false, true}));
}

TEST(DefaultsFileTypes, StateWithoutAnEntry) {
  // Without the program's own entry, every flag is false even though the list names
  // kelvara.desktop, and "blocked" carries the install hint.
  XdgHome home = fixture_home();
  std::filesystem::remove(home / "sys/applications/kelvara.desktop");
  put(home / "cfg/mimeapps.list", std::string(kDA) + "text/markdown=kelvara.desktop;\n");
  // Groups keep their order, and an extension in two groups is reported in each.
  std::vector<defaults::FileTypeGroupSpec> groups{{"Markdown", {"md", "txt"}}, {"Again", {"md"}}};
  EXPECT_EQ(
      defaults::default_apps_state(home.env(), kExe, groups).dump(),
      R"({"how":"pick","asksEach":false,"blocked":"Install Kelvara from its .deb or .rpm package to make it the default.",)"
      R"("groups":[{"name":"Markdown","types":[{"ext":"md","ours":false},{"ext":"txt","ours":false}]},)"
      R"({"name":"Again","types":[{"ext":"md","ours":false}]}]})");
  EXPECT_EQ(
      defaults::default_apps_state(home.env(), kExe, {}).dump(),
      R"({"how":"pick","asksEach":false,"blocked":"Install Kelvara from its .deb or .rpm package to make it the default.","groups":[]})");
  // Once the entry exists again, "blocked" becomes null and the flags come back true.
  test::desktop_entry(home / "sys/applications/kelvara.desktop", kExe);
  Json state = defaults::default_apps_state(home.env(), kExe, groups);
  EXPECT_TRUE(state["blocked"].is_null());
  EXPECT_TRUE(state["groups"][1]["types"][0]["ours"].get<bool>());
}

TEST(DefaultsGroups, ConfigurationTexts) {
  using G = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // Puts a group list where the reader looks for it: bundle.fileAssociations.
  auto wrap = [](const std::string& list) {
    return R"({"bundle":{"fileAssociations":)" + list + "}}";
  };
  // A missing or null name becomes the lowercased extensions joined by ", ". An empty extension
  // list is kept. One malformed group (no ext, ext not an array, a non-string extension, a
  // non-string name) empties the whole result, as do a bundle without the list, a non-object
  // bundle and broken JSON. Extra keys are ignored.
  const std::pair<std::string, G> cases[] = {
      {wrap(
           R"([{"ext":["md","markdown","mdown","mkd","mkdn"],"name":"Markdown document","role":"Viewer"}])"),
       {{"Markdown document", {"md", "markdown", "mdown", "mkd", "mkdn"}}}},
      {wrap(R"([{"ext":["JPG","Jpeg"]}])"), {{"jpg, jpeg", {"jpg", "jpeg"}}}},
      {wrap(R"([{"ext":[],"name":"X"},{"ext":[]}])"), {{"X", {}}, {"", {}}}},
      {wrap(R"([{"ext":["a"]},{"name":"no ext"}])"), {}},
      {wrap(R"([{"ext":"a"}])"), {}},
      {wrap(R"([{"ext":[1]}])"), {}},
      {wrap(R"([{"ext":["a"],"name":5}])"), {}},
      {wrap(R"([{"ext":["a"],"name":null,"foo":1}])"), {{"a", {"a"}}}},
      {R"({"bundle":{}})", {}},
      {R"({"bundle":5})", {}},
      {"{", {}},
  };
  for (const auto& [text, expected] : cases) {
    G got;
    for (const auto& g : defaults::groups_from_config(text)) got.emplace_back(g.label, g.exts);
    EXPECT_EQ(got, expected) << text;
  }
}

TEST(DefaultsGroups, EmbeddedConfiguration) {
  // First reads from several threads meet the same list.
  std::vector<std::thread> threads;
  // Four threads record the address they get; all must match the later call, so the first
  // concurrent calls share one list.
  std::vector<const void*> seen_at(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { seen_at[i] = &defaults::file_type_groups(); });
  for (auto& t : threads) t.join();
  const auto& groups = defaults::file_type_groups();
  for (const void* p : seen_at) EXPECT_EQ(p, &groups);
  // The embedded list has 24 groups and 202 extensions in all, each extension appearing once and
  // made only of lowercase letters and digits.
  ASSERT_EQ(groups.size(), 24u);
  EXPECT_EQ(groups.front().label, "PDF document");
  EXPECT_EQ(groups.back().label, "Diagram");
  std::size_t total = 0;
  std::set<std::string> seen;
  std::map<std::string, std::string> group_of;
  for (const auto& g : groups) {
    total += g.exts.size();
    for (const auto& ext : g.exts) {
      EXPECT_TRUE(seen.insert(ext).second) << ext << " twice";
      EXPECT_TRUE(std::all_of(ext.begin(), ext.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      })) << ext;
      group_of[ext] = g.label;
    }
    if (g.label == "Source code") {
      EXPECT_EQ(g.exts.size(), 99u);
    }
  }
  EXPECT_EQ(total, 202u);
  EXPECT_EQ(group_of["md"], "Markdown document");
  EXPECT_EQ(group_of["json"], "Source code");
  EXPECT_EQ(group_of["psd"], "Image");
  EXPECT_EQ(group_of["parquet"], "Database");
}

}  // namespace
}  // namespace kelvara
