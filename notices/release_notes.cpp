/*
 * Reads an RSS-style feed of release notes with a small pull reader and picks the notes for a
 * version. FeedReader walks the text once, keeping a stack of open tags and, inside each item, the
 * text of the field being read. When an item closes, it becomes ReleaseNotes only if a version is
 * found in its link fragment or title. pick_release compares versions after normalize_version
 * drops trailing zero parts.
 */
#include "notices/release_notes.h"

#include <cstdint>

#include "base/code_points.h"
#include "reports/outgoing_text.h"

namespace kelvara::notices {
namespace {

struct Item {
  std::string link, title, date, content;
};

// Bytes from 0x80 up count as name characters, so UTF-8 names pass undecoded; '#' is included so a
// numeric reference scans as one name.
bool is_name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-' || c == '.' || c == ':' || c == '#';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a reference's name adds; unknown names and bad numbers add nothing.
void append_reference(std::string& out, std::string_view name) {
  // The five predefined names append their character; any other name adds something only when it
  // is a numeric reference.
  if (name == "quot") out += '"';
  if (name == "apos") out += '\'';
  if (name == "amp") out += '&';
  if (name == "lt") out += '<';
  if (name == "gt") out += '>';
  if (!name.starts_with('#')) return;
  name.remove_prefix(1);
  int base = 10;
  if (name.starts_with('x')) {
    base = 16;
    name.remove_prefix(1);
  }
  if (name.empty()) return;
  std::uint64_t code = 0;
  for (char c : name) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return;
    code = code * base + digit;
    // Stopping past U+10FFFF also keeps the running value from overflowing on long digit strings.
    if (code > 0x10FFFF) return;
  }
  // Example: "#x41" gives 65 and appends "A"; "#0" and surrogates such as "#xD800" add nothing.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return;
  append_utf8(out, static_cast<char32_t>(code));
}

bool is_version(std::string_view text) {
  // A version is digit groups joined by single dots, at least two of them: "1.2" passes, while
  // "1", "1..2", ".1" and "1." fail.
  if (text.find('.') == std::string_view::npos) return false;
  std::size_t part = 0;
  for (char c : text) {
    if (c == '.') {
      if (part == 0) return false;
      part = 0;
    } else if (c >= '0' && c <= '9') {
      ++part;
    } else {
      return false;
    }
  }
  return part > 0;
}

std::string_view strip_v(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  return text;
}

std::optional<std::string> item_version(const Item& item) {
  // The fragment after the link's last '#' is tried first, then the title's first word up to a
  // space, comma or colon; leading 'v's are dropped from both. Example: a link ending "#v2.4.0"
  // gives "2.4.0".
  if (const auto hash = item.link.rfind('#'); hash != std::string::npos) {
    const std::string_view candidate = strip_v(std::string_view(item.link).substr(hash + 1));
    if (is_version(candidate)) return std::string(candidate);
  }
  std::string_view title = item.title;
  title = title.substr(0, title.find_first_of(" ,:"));
  title = strip_v(title);
  if (is_version(title)) return std::string(title);
  return std::nullopt;
}

// A pull reader of the feed's XML: tags, text, CDATA and references, with
// every declared entity left unexpanded.
class FeedReader {
 public:
  explicit FeedReader(std::string_view text) : text_(text) {}

  std::vector<ReleaseNotes> run() {
    while (pos_ < text_.size()) {
      // A step that cannot make sense of the text stops reading, but releases closed before that
      // point are still returned.
      if (!step()) break;
    }
    return std::move(releases_);
  }

 private:
  bool step() {
    const char c = text_[pos_];
    if (c == '&') return reference();
    if (c != '<') {
      // Plain text up to the next tag or reference is added to the buffer whether or not a field
      // is open; start_tag clears the buffer when a field opens.
      const std::size_t end = text_.find_first_of("<&", pos_);
      buffer_ +=
          text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
      pos_ = end == std::string_view::npos ? text_.size() : end;
      return true;
    }
    const std::string_view rest = text_.substr(pos_);
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = text_.find("]]>", pos_ + 9);
      if (end == std::string_view::npos) return false;
      buffer_ += text_.substr(pos_ + 9, end - pos_ - 9);
      pos_ = end + 3;
      return true;
    }
    if (rest.starts_with("<!--")) return skip_past("-->");
    if (rest.starts_with("<?")) return skip_past("?>");
    if (rest.starts_with("<!")) return doctype();
    if (rest.starts_with("</")) return end_tag();
    // A start tag needs a name character other than '#' after '<'; a lone '<' stops the reading.
    if (rest.size() > 1 && is_name_char(rest[1]) && rest[1] != '#') return start_tag();
    return false;
  }

  bool skip_past(std::string_view end) {
    const std::size_t at = text_.find(end, pos_);
    if (at == std::string_view::npos) return false;
    pos_ = at + end.size();
    return true;
  }

  // <!DOCTYPE ...> with an optional bracketed internal subset.
  bool doctype() {
    char quote = 0;
    int depth = 0;
    // Brackets of the internal subset are counted and quoted text is skipped, so a '>' inside them
    // does not end the declaration; entities declared there are never used.
    for (std::size_t i = pos_ + 2; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        --depth;
      } else if (c == '>' && depth <= 0) {
        pos_ = i + 1;
        return true;
      }
    }
    return false;
  }

  bool reference() {
    std::size_t i = pos_ + 1;
    while (i < text_.size() && is_name_char(text_[i])) ++i;
    // A reference needs a non-empty name and a closing ';', or reading stops.
    if (i == pos_ + 1 || i >= text_.size() || text_[i] != ';') return false;
    append_reference(buffer_, text_.substr(pos_ + 1, i - pos_ - 1));
    pos_ = i + 1;
    return true;
  }

  bool start_tag() {
    std::size_t i = pos_ + 1;
    while (i < text_.size() && is_name_char(text_[i])) ++i;
    const std::string name(text_.substr(pos_ + 1, i - pos_ - 1));
    char quote = 0;
    for (; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (i >= text_.size()) return false;
    const bool empty = text_[i - 1] == '/' && !quote;
    pos_ = i + 1;
    if (empty) return true;
    open_.push_back(name);
    // A new item starts with empty fields; any element opened inside an item becomes the field
    // being read, even one nested deeper.
    if (name == "item") {
      item_.emplace();
      current_.reset();
    } else if (item_) {
      current_ = name;
      buffer_.clear();
    }
    return true;
  }

  bool end_tag() {
    std::size_t i = pos_ + 2;
    while (i < text_.size() && is_name_char(text_[i])) ++i;
    std::string_view name = text_.substr(pos_ + 2, i - pos_ - 2);
    while (i < text_.size() && is_space(text_[i])) ++i;
    if (i >= text_.size() || text_[i] != '>' || name.empty()) return false;
    // An end tag must match the innermost open tag exactly; any mismatch stops the reading.
    if (open_.empty() || open_.back() != name) return false;
    open_.pop_back();
    pos_ = i + 1;
    if (!item_) return true;
    // Only the element opened last fills a field, with its text trimmed; of the names seen, only
    // link, title, pubDate and content:encoded are kept.
    if (current_ && *current_ == name) {
      const std::string value(reports::trim_white_space(buffer_));
      if (name == "link") item_->link = value;
      if (name == "title") item_->title = value;
      if (name == "pubDate") item_->date = value;
      if (name == "content:encoded") item_->content = value;
      current_.reset();
    } else if (name == "item") {
      // An item whose version cannot be found is dropped.
      if (auto version = item_version(*item_))
        releases_.push_back({*version, item_->title, item_->date, item_->content});
      item_.reset();
    }
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::string> open_;
  std::optional<Item> item_;
  std::optional<std::string> current_;
  std::string buffer_;
  std::vector<ReleaseNotes> releases_;
};

}  // namespace

std::vector<ReleaseNotes> parse_release_notes(std::string_view feed) {
  return FeedReader(feed).run();
}

std::string normalize_version(std::string_view version) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = version.find('.', start);
    parts.push_back(version.substr(
        start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  while (parts.size() > 2 && parts.back() == "0") parts.pop_back();
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '.';
    out += parts[i];
  }
  return out;
}

std::optional<ReleaseNotes> pick_release(const std::vector<ReleaseNotes>& releases,
                                         std::string_view version, bool latest) {
  const std::string wanted = normalize_version(version);
  for (const auto& release : releases)
    if (normalize_version(release.version) == wanted) return release;
  // With no match, latest picks the first release in feed order.
  if (latest && !releases.empty()) return releases.front();
  return std::nullopt;
}

}  // namespace kelvara::notices
