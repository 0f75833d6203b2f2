/*
 * Splits long answer texts into byte ranges and keeps them, under a random id, until their owner
 * takes them part by part. hold stores the text with its cut offsets and returns the id and the
 * part count. take hands out one range and erases the answer once the last part is read. Every
 * hold and take first drops answers older than kKeepMs, so expiry needs no timer.
 */
#include "core/answer_parts.h"

#include <iterator>

#include "core/sender_check.h"

namespace kelvara {

std::vector<std::size_t> part_cuts(std::string_view text, std::size_t size) {
  std::vector<std::size_t> cuts{0};
  std::size_t at = 0;
  // Loops while more than `size` bytes remain. The closing cut at text.size() is added after the
  // loop, so empty text gives cuts {0, 0}, which is one empty part.
  while (text.size() - at > size) {
    std::size_t end = at + size;
    // Back over continuation bytes to the start of a character.
    while (end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == at) end = at + size;  // not UTF-8: cut anyway
    cuts.push_back(end);
    at = end;
  }
  cuts.push_back(text.size());
  return cuts;
}

AnswerParts::Held AnswerParts::hold(const std::string& owner, std::string text,
                                    std::int64_t now_ms) {
  expire(now_ms);
  std::string id = random_token();
  auto cuts = part_cuts(text);
  // There is one more cut than there are parts.
  std::size_t parts = cuts.size() - 1;
  answers_[id] = Answer{owner, std::move(text), std::move(cuts), now_ms};
  return {id, parts};
}

std::optional<std::string> AnswerParts::take(const std::string& owner, const std::string& id,
                                             std::size_t index, std::int64_t now_ms) {
  expire(now_ms);
  auto it = answers_.find(id);
  if (it == answers_.end() || it->second.owner != owner) return std::nullopt;
  const auto& cuts = it->second.cuts;
  // An index past the last part answers nothing instead of reading out of range.
  if (index + 1 >= cuts.size()) return std::nullopt;
  std::string part = it->second.text.substr(cuts[index], cuts[index + 1] - cuts[index]);
  // Only the last part frees the entry, so earlier parts can be taken again and in any order.
  if (index + 2 == cuts.size()) answers_.erase(it);
  return part;
}

void AnswerParts::drop_owner(const std::string& owner) {
  std::erase_if(answers_, [&](const auto& entry) { return entry.second.owner == owner; });
}

void AnswerParts::expire(std::int64_t now_ms) {
  std::erase_if(answers_,
                [&](const auto& entry) { return now_ms - entry.second.made_ms > kKeepMs; });
}

}  // namespace kelvara
