/*
 * Tests the window registry, page-path checks, the parsing of new-window requests, event-delivery
 * outcomes and the keep-above refusal. read() parses JSON arguments into a Call and passes it to
 * read_window_request, with a label check that treats "main" and "pop-7" as taken. It then runs
 * the fake host's pending work so any refusal reaches the Reply callback before the result is
 * read.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/event_delivery.h"
#include "core/keep_above.h"
#include "core/window_registry.h"
#include "core/window_request.h"
#include "tests/unit/test_support.h"

namespace kelvara {
namespace {

// Minimal payload whose id tells entries apart.
struct Entry {
  int id = 0;
};

TEST(WindowRegistry, RefusesADuplicateAndEndsOnlyWithTheLastWindow) {
  int emptied = 0;
  // The callback counts each time a remove leaves the registry empty.
  WindowRegistry<Entry> windows([&] { ++emptied; });
  ASSERT_NE(windows.add("main", std::make_unique<Entry>(Entry{1})), nullptr);
  ASSERT_NE(windows.add("pop-1", std::make_unique<Entry>(Entry{2})), nullptr);
  // A duplicate label returns nullptr and the first entry stays, so id 2 is still found.
  EXPECT_EQ(windows.add("pop-1", std::make_unique<Entry>(Entry{3})), nullptr);
  EXPECT_EQ(windows.find("pop-1")->id, 2);

  EXPECT_EQ(windows.remove("main")->id, 1);
  EXPECT_EQ(emptied, 0);
  EXPECT_EQ(windows.find("main"), nullptr);
  EXPECT_EQ(windows.all().size(), 1u);

  EXPECT_EQ(windows.remove("pop-1")->id, 2);
  EXPECT_EQ(emptied, 1);
  // Removing a missing label returns nullptr and does not fire the callback again.
  EXPECT_EQ(windows.remove("pop-1"), nullptr);
  EXPECT_EQ(emptied, 1);
  EXPECT_TRUE(windows.empty());
}

TEST(WindowRequest, PagePathsStayOnThePageOrigin) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // "../" segments collapse within the origin and keep query and fragment; "/" gives "". The own
  // scheme and //localhost are accepted, while other hosts, schemes, asset URLs, a trailing
  // newline and backslashes are refused.
  const Case cases[] = {
      {"index.html", "index.html"},
      {"./index.html", "index.html"},
      {"/", ""},
      {"../../index.html?x=1#top", "index.html?x=1#top"},
      {"kelvara://localhost/index.html", "index.html"},
      {"//localhost/index.html", "index.html"},
      {"https://x/", std::nullopt},
      {"kelvara://other/", std::nullopt},
      {"asset://localhost/%2Fetc%2Fpasswd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"//evil.example/index.html", std::nullopt},
      {"index.html\n", std::nullopt},
      {"\\\\evil\\x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(page_path(c.url), c.path) << c.url;
}

struct Read {
  std::optional<WindowSpec> spec;
  std::string error;
};

// The callback only records failures, so an accepted request leaves error empty; "Kelvara" is the
// default title.
Read read(const char* args) {
  test::FakeHost host;
  Read out;
  Reply reply("plugin:webview|create_webview_window", host, [&](bool ok, const std::string& text) {
    if (!ok) out.error = text;
  });
  // std::less<> lets contains() look up a string_view without building a std::string.
  const std::set<std::string, std::less<>> taken{"main", "pop-7"};
  out.spec = read_window_request(
      Call{"plugin:webview|create_webview_window", Json::parse(args), {}, "main"}, reply, "Kelvara",
      [&](std::string_view label) { return taken.contains(label); });
  host.run_pending();
  return out;
}

TEST(WindowRequest, ArgumentsOfANewWindow) {
  struct Case {
    const char* args;
    const char* error;  // empty: accepted
  };
  // "pop 1" fails on its space, and "pop-7" fails because the taken set holds it.
  const Case cases[] = {
      {R"({"label":"pop-1","url":"index.html"})", ""},
      {R"({"label":"pop-1","url":"./index.html","titleBarStyle":"overlay","hiddenTitle":true})",
       ""},
      {R"({"label":"pop-1","url":"https://x/"})",
       "The address https://x/ is not a page of the program."},
      {R"({"label":"pop-1","url":"kelvara://other/"})",
       "The address kelvara://other/ is not a page of the program."},
      {R"({"label":"pop-1","url":"asset://localhost/%2Fa.txt"})",
       "The address asset://localhost/%2Fa.txt is not a page of the program."},
      {R"({"url":"index.html"})",
       "Command plugin:webview|create_webview_window needs the argument label."},
      {R"({"label":"","url":"index.html"})", "A window needs a label."},
      {R"({"label":"pop-7","url":"index.html"})", "There is already a window labelled pop-7."},
      {R"({"label":"pop 1","url":"index.html"})",
       "The window label \"pop 1\" may hold only letters, digits, \"-\" and \"_\"."},
  };
  for (const auto& c : cases) {
    const Read r = read(c.args);
    EXPECT_EQ(r.error, c.error) << c.args;
    // A spec is present exactly when no error is expected.
    EXPECT_EQ(r.spec.has_value(), *c.error == '\0') << c.args;
  }
}

TEST(WindowRequest, SizesPlaceAndFocus) {
  // x = -20000 comes back unchanged, so no clamping to a screen happens.
  const Read full = read(R"({"label":"pop-1","url":"index.html","title":"notes.txt","width":640,
      "height":520,"minWidth":360,"minHeight":260,"x":-20000,"y":200,"focus":false})");
  ASSERT_TRUE(full.spec) << full.error;
  EXPECT_EQ(full.spec->path, "index.html");
  EXPECT_EQ(full.spec->title, "notes.txt");
  EXPECT_EQ((std::array{full.spec->width, full.spec->height, full.spec->min_width,
                        full.spec->min_height}),
            (std::array{640, 520, 360, 260}));
  EXPECT_EQ(full.spec->position, std::pair(-20000, 200));
  EXPECT_FALSE(full.spec->focus);

  // x without y gives no position; a missing title and focus take the defaults.
  const Read bare = read(R"({"label":"pop-1","url":"index.html","x":10})");
  ASSERT_TRUE(bare.spec) << bare.error;
  EXPECT_EQ(bare.spec->position, std::nullopt);
  EXPECT_EQ(bare.spec->title, "Kelvara");
  EXPECT_TRUE(bare.spec->focus);
}

TEST(EventDelivery, OnlyAListenerThatRanCountsAsTaken) {
  struct Case {
    Delivery delivery;
    std::optional<int> ran;
    const char* error;
  };
  const char* not_taken = "The window \"main\" did not take the event \"open-paths\".";
  // No window, a failed emit, or zero listeners all fail; only ran > 0 gives a value, the listener
  // count.
  const Case cases[] = {
      {Delivery{}, std::nullopt, "No window is labelled \"main\"."},
      {Delivery{.window = true, .failed = true}, std::nullopt, not_taken},
      {Delivery{.window = true, .ran = 0}, std::nullopt, not_taken},
      {Delivery{.window = true, .ran = 2}, 2, ""},
  };
  for (const auto& c : cases) {
    const Result<int> outcome = emit_to_outcome("main", "open-paths", c.delivery);
    EXPECT_EQ(outcome.value, c.ran);
    EXPECT_EQ(outcome.error, c.error);
  }
}

TEST(KeepAbove, RefusedWhereTheDesktopCannotHonourIt) {
  const std::string refusal = "This desktop cannot keep a window on top.";
  // Refused on Wayland even with the hint, and on X11 without it; turning it off is not refused in
  // the row shown.
  EXPECT_EQ(keep_above_refusal({.wayland = true, .above_hint = true}, true), refusal);
  EXPECT_EQ(keep_above_refusal({.wayland = false, .above_hint = false}, true), refusal);
  EXPECT_EQ(keep_above_refusal({.wayland = false, .above_hint = true}, true), std::nullopt);
  EXPECT_EQ(keep_above_refusal({.wayland = false, .above_hint = false}, false), std::nullopt);
}

}  // namespace
}  // namespace kelvara
