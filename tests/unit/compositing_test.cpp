/*
 * Tests gl_facts, which looks for a render node in a DRI folder and reads a software-rendering
 * setting, and compositing_pays, which says yes only with a render node present and software
 * rendering not turned on.
 */
#include "core/compositing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kelvara {
namespace {

namespace fs = std::filesystem;

TEST(Compositing, OnlyWhereAGpuDraws) {
  fs::path dri = fs::temp_directory_path() / ("kelvara-dri-" + std::to_string(getpid()));
  fs::create_directories(dri);
  std::ofstream(dri / "card0").put('x');
  EXPECT_FALSE(gl_facts(dri.string(), nullptr).render_node)
      << "a card node alone is no GPU renderer";
  EXPECT_FALSE(gl_facts((dri / "missing").string(), nullptr).render_node);

  std::ofstream(dri / "renderD128").put('x');
  struct Case {
    const char* software;
    bool pays;
  } cases[] = {{nullptr, true}, {"", true},   {"0", true},
               {"false", true}, {"1", false}, {"true", false}};
  for (const auto& c : cases)
    EXPECT_EQ(compositing_pays(gl_facts(dri.string(), c.software)), c.pays)
        << (c.software ? c.software : "(unset)");
  fs::remove_all(dri);
}

}  // namespace
}  // namespace kelvara
