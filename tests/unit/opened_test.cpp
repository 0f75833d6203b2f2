/*
 * Tests Opened, which holds a list of opened paths. Appending paths emits "files-opened" with a
 * null payload, appending nothing emits nothing, and take returns the list and empties it.
 */
#include <gtest/gtest.h>

#include "core/opened.h"
#include "tests/unit/test_support.h"

namespace kelvara {
namespace {

TEST(Opened, AppendEmitsAfterUnlockAndTakeEmpties) {
  test::FakeHost host;
  Opened opened;
  std::vector<bool> unlocked_at_emit;
  // The hook tries the lock during emit, so a true entry shows append released its mutex before
  // emitting.
  host.on_emit = [&] {
    bool got = opened.mutex_for_tests().try_lock();
    if (got) opened.mutex_for_tests().unlock();
    unlocked_at_emit.push_back(got);
  };
  opened.append({}, host);
  EXPECT_TRUE(host.events.empty());

  opened.append({"/d/a.txt", "/d/b.md"}, host);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].first, "files-opened");
  EXPECT_TRUE(host.events[0].second.is_null());
  EXPECT_EQ(unlocked_at_emit, std::vector<bool>{true});

  EXPECT_EQ(opened.take(), (std::vector<std::string>{"/d/a.txt", "/d/b.md"}));
  EXPECT_EQ(opened.take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvara
