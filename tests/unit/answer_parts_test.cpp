/*
 * Tests cover part_cuts, which splits answer text into pieces no longer than a byte size and cuts
 * only where a UTF-8 character starts, and the AnswerParts store. The store holds an answer for an
 * owner and hands it out part by part, by id and index. It frees an answer once its last part is
 * taken, once it is older than kKeepMs, or when its owner is dropped.
 */
#include <gtest/gtest.h>

#include "core/answer_parts.h"

namespace kelvara {
namespace {

// The cuts are offsets that include both ends; for "abcdefghi" at size 4 they are 0, 4, 8 and 9,
// giving "abcd", "efgh" and "i".
std::vector<std::string> parts_of(const std::string& text, std::size_t size) {
  auto cuts = part_cuts(text, size);
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    out.push_back(text.substr(cuts[i], cuts[i + 1] - cuts[i]));
  return out;
}

TEST(AnswerParts, CutsAtCharacterStartsWithinTheSize) {
  struct Case {
    std::string text;
    std::size_t size;
    std::vector<std::string> parts;
  } cases[] = {
      {"", 4, {""}},
      {"abcd", 4, {"abcd"}},
      {"abcdefghi", 4, {"abcd", "efgh", "i"}},
      // "é" is two bytes and "😀" four: neither may be split.
      {"abc\xC3\xA9z", 4, {"abc", "\xC3\xA9z"}},
      {"a\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 4, {"a", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parts_of(c.text, c.size), c.parts) << c.text;
}

// kAnswerPartBytes plus ten bytes needs two parts. A wrong owner, an unknown id or index 2 is
// refused and consumes nothing, because both parts can still be taken afterwards.
TEST(AnswerParts, OnlyTheOwnerTakesAndTheLastPartFreesTheAnswer) {
  AnswerParts store;
  std::string text(kAnswerPartBytes + 10, 'x');
  auto held = store.hold("main", text, 0);
  ASSERT_EQ(held.parts, 2u);
  EXPECT_FALSE(store.take("other", held.id, 0, 0));
  EXPECT_FALSE(store.take("main", "no-such-id", 0, 0));
  EXPECT_FALSE(store.take("main", held.id, 2, 0));
  auto first = store.take("main", held.id, 0, 0);
  auto last = store.take("main", held.id, 1, 0);
  ASSERT_TRUE(first && last);
  EXPECT_EQ(*first + *last, text);
  EXPECT_EQ(store.held(), 0u);
  EXPECT_FALSE(store.take("main", held.id, 0, 0));
}

TEST(AnswerParts, UntakenAnswersExpireAndGoWithTheirWindow) {
  AnswerParts store;
  auto old = store.hold("main", "old", 0);
  store.hold("pop-out", "other", 0);
  // One past kKeepMs after holding at time 0, the take fails and every expired answer goes, the
  // pop-out one included.
  EXPECT_FALSE(store.take("main", old.id, 0, AnswerParts::kKeepMs + 1));
  EXPECT_EQ(store.held(), 0u);

  auto kept = store.hold("main", "a", 10);
  store.hold("pop-out", "b", 10);
  store.drop_owner("pop-out");
  EXPECT_EQ(store.held(), 1u);
  EXPECT_EQ(store.take("main", kept.id, 0, 20), "a");
}

}  // namespace
}  // namespace kelvara
