// Long string answers handed to the page in parts: one script message that
// carries tens of megabytes blocks both processes for a second or more,
// while a few megabytes at a time keep every step short.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

inline constexpr std::size_t kAnswerPartBytes = 4u << 20;

// Offsets cutting UTF-8 text into parts of at most `size` bytes, never inside
// a character: part i is [cuts[i], cuts[i + 1]). Empty text has one empty part.
std::vector<std::size_t> part_cuts(std::string_view text, std::size_t size = kAnswerPartBytes);

// Answers waiting for their owner (a window) to take them part by part.
// Not thread-safe: the windowing layer uses it from its main thread.
class AnswerParts {
 public:
  struct Held {
    std::string id;
    std::size_t parts;
  };

  // Texts not fully taken after this long are dropped.
  static constexpr std::int64_t kKeepMs = 60'000;

  Held hold(const std::string& owner, std::string text, std::int64_t now_ms);
  // Part `index` of answer `id`, for its owner only. Taking the last part
  // frees the answer.
  std::optional<std::string> take(const std::string& owner, const std::string& id,
                                  std::size_t index, std::int64_t now_ms);
  void drop_owner(const std::string& owner);
  std::size_t held() const { return answers_.size(); }

 private:
  struct Answer {
    std::string owner;
    std::string text;
    std::vector<std::size_t> cuts;
    std::int64_t made_ms;
  };
  void expire(std::int64_t now_ms);
  std::map<std::string, Answer> answers_;
};

}  // namespace kelvara
