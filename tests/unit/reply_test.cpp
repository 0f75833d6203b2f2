/*
 * Tests Reply, a one-shot answer handle for a named command. An answer is queued on the host and
 * reaches the sink only when the host runs its pending work. Copies share one answered state, a
 * handle dropped without an answer rejects, and string answers can skip JSON through an optional
 * text sink.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/reply.h"
#include "tests/unit/test_support.h"

namespace kelvara {
namespace {

// Collects each ok flag and text the sink receives; the lambda captures this, so the Recorder must
// outlive every queued answer.
struct Recorder {
  std::vector<test::Answer> answers;
  ReplySink sink() {
    return [this](bool ok, const std::string& text) { answers.push_back({ok, text}); };
  }
};

TEST(Reply, AnswersOnceAndOnlyThroughTheMainThread) {
  test::FakeHost host;
  Recorder r;
  {
    Reply reply("read_text", host, r.sink());
    Reply copy = reply;
    // The copy answers first from another thread; the later reject and resolve on the original are
    // ignored because the state is shared.
    std::thread([copy] { copy.resolve("first"); }).join();
    reply.reject("second");
    reply.resolve("third");
    EXPECT_TRUE(reply.answered());
    EXPECT_TRUE(r.answers.empty());  // nothing runs inline
  }
  host.run_pending();
  EXPECT_EQ(r.answers, (std::vector<test::Answer>{{true, R"("first")"}}));
}

// With a text sink the string arrives unchanged; without one it is JSON-encoded, so "b\n" arrives
// quoted with an escaped newline.
TEST(Reply, TextAnswersGoToTheTextSinkUnserialised) {
  test::FakeHost host;
  Recorder r;
  std::vector<std::string> texts;
  Reply("read_text", host, r.sink(), [&](std::string text) {
    texts.push_back(std::move(text));
  }).resolve_text("a \"quoted\"\n");
  // Without a text sink the string is serialised like any answer.
  Reply("read_text", host, r.sink()).resolve_text("b\n");
  host.run_pending();
  EXPECT_EQ(texts, (std::vector<std::string>{"a \"quoted\"\n"}));
  EXPECT_EQ(r.answers, (std::vector<test::Answer>{{true, R"("b\n")"}}));
}

// Both handles are dropped unanswered, yet only one rejection naming the command arrives.
TEST(Reply, DroppedUnansweredRejects) {
  test::FakeHost host;
  Recorder r;
  {
    Reply reply("stat_document", host, r.sink());
    Reply copy = reply;
  }
  host.run_pending();
  EXPECT_EQ(r.answers,
            (std::vector<test::Answer>{{false, "Command stat_document got no answer."}}));
}

TEST(Reply, AnswerThatCannotBeSerialisedRejectsWithTheSerialiserText) {
  test::FakeHost host;
  Recorder r;
  // Both values hold invalid UTF-8, one nested inside an array and an object, so serialising
  // throws and the reply rejects with the exception's text.
  const Json answers[] = {Json("a\xff"), Json::array({"ok", Json{{"k", "\xc3"}}})};
  for (const Json& value : answers) Reply("read_text", host, r.sink()).resolve(value);
  host.run_pending();
  ASSERT_EQ(r.answers.size(), 2u);
  EXPECT_EQ(
      r.answers[0],
      (test::Answer{false, "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF"}));
  EXPECT_FALSE(r.answers[1].ok);
  EXPECT_NE(r.answers[1].text.find("type_error.316"), std::string::npos);
}

}  // namespace
}  // namespace kelvara
