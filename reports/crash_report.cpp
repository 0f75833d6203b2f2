// The report side of crash capture: reads crash.json at the next start and
// turns it into one fatal "$exception" event.
#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "reports/capture.h"
#include "reports/crash.h"
#include "reports/scrub.h"

namespace kelvara::crash {
namespace {

// Only this many frames are sent, taken from the front after cut_panic_frames, which is the end
// nearest the crash; frames further out are dropped.
constexpr std::size_t kMaxFrames = 60;
// Byte limit on every text field that passes through clean.
constexpr std::size_t kMaxText = 500;

// Strips only ASCII whitespace from both ends; an empty or all-blank view gives an empty view.
std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n\f\v";
  auto b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// Accepts one optional leading '+' followed by one or more decimal digits; anything else,
// including empty, gives nullopt. The value is held in 64 bits and checked after each digit, so
// "4294967295" parses while "4294967296" is rejected without overflow.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
    if (n > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only names starting with "_Z" go to the demangler. On a nonzero status or a null result the
// input comes back unchanged. __cxa_demangle allocates its result with malloc, hence std::free as
// the deleter.
std::string demangle(const std::string& symbol) {
  if (symbol.rfind("_Z", 0) != 0) return symbol;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(
      abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : symbol;
}

// Matches frames of crash capture, terminate and throw handling, signal delivery or abort: by
// substring, by exact name or "g_log" prefix of the function, or by a file path holding
// libc_sigaction.c.
bool is_machinery(const BacktraceFrame& frame) {
  const std::string& f = frame.function;
  static const char* const contained[] = {"kelvara::crash::",
                                          "kelvara::fatal",
                                          "__restore_rt",
                                          "__pthread_kill_implementation",
                                          "std::terminate",
                                          "__cxxabiv1::__terminate",
                                          "__gnu_cxx::__verbose_terminate_handler",
                                          "__cxa_throw",
                                          "__cxa_rethrow",
                                          "_Unwind_RaiseException"};
  for (const char* marker : contained)
    if (f.find(marker) != std::string::npos) return true;
  if (f == "abort" || f == "raise" || f == "gsignal" || f.rfind("g_log", 0) == 0) return true;
  return frame.file && frame.file->find("libc_sigaction.c") != std::string::npos;
}

// Cuts to a character boundary at most `limit` bytes long.
std::string cut(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // If the first dropped byte is a UTF-8 continuation byte (10xxxxxx), the end backs up to that
  // character's lead byte so no sequence is split. For example, a limit of 500 with a two-byte
  // character at bytes 499 and 500 keeps 499 bytes.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Scrubs first, then cuts, so the limit applies to the text as it is sent.
std::string clean(std::string_view text) {
  return cut(reports::scrub(text, {}), kMaxText);
}

// The file part through short_file_name, the whole through the scrubber.
std::string clean_location(const std::string& location) {
  // Expects "file:line:column" and splits at the last two colons, so a file part that holds
  // colons, such as a drive letter, stays whole. With fewer than two colons the whole string is
  // only scrubbed. For example, "/src/core/a.cpp:10:4" becomes "core/a.cpp:10:4".
  auto column = location.rfind(':');
  // Without the column == 0 guard, column - 1 would wrap to npos and find the same colon again.
  auto line = column == std::string::npos || column == 0 ? std::string::npos
                                                         : location.rfind(':', column - 1);
  if (line == std::string::npos) return clean(location);
  return clean(short_file_name(location.substr(0, line)) + location.substr(line));
}

}  // namespace

// Accepts either a JSON array of exactly six values in the key order below, or an object read by
// name with extra keys ignored; anything else gives nullopt. message, backtrace and app_version
// must be strings, and at must be an unsigned integer. location and thread may be missing or null,
// but when present they must be strings.
std::optional<Saved> parse_saved(std::string_view text) {
  auto value = parse_strict(text);
  if (!value) return std::nullopt;
  Json record;
  static const char* const keys[] = {"message",   "location",    "thread",
                                     "backtrace", "app_version", "at"};
  if (value->is_array()) {
    if (value->size() != 6) return std::nullopt;
    for (std::size_t i = 0; i < 6; ++i) record[keys[i]] = (*value)[i];
  } else if (value->is_object()) {
    record = std::move(*value);
  } else {
    return std::nullopt;
  }
  // Yields a pointer only when the key holds a string, so the reads below need no further type
  // tests.
  auto text_at = [&](const char* key) -> const Json* {
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? &*it : nullptr;
  };
  // Fails only for a present, non-null, non-string value; a missing or null value leaves `out`
  // empty.
  auto optional_text = [&](const char* key, std::optional<std::string>& out) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  Saved saved;
  const Json* message = text_at("message");
  const Json* backtrace = text_at("backtrace");
  const Json* version = text_at("app_version");
  auto at = record.find("at");
  if (!message || !backtrace || !version || at == record.end() || !at->is_number_unsigned())
    return std::nullopt;
  if (!optional_text("location", saved.location) || !optional_text("thread", saved.thread))
    return std::nullopt;
  saved.message = message->get<std::string>();
  saved.backtrace = backtrace->get<std::string>();
  saved.app_version = version->get<std::string>();
  saved.at = at->get<std::uint64_t>();
  return saved;
}

// Works line by line. A "N: symbol" line with an all-digit N starts a frame, and an "at
// file:line:column" line sets the location of the latest frame. Every other line is skipped.
std::vector<BacktraceFrame> parse_backtrace(std::string_view text) {
  std::vector<BacktraceFrame> frames;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.size() >= 3 && line.substr(0, 3) == "at ") {
      // A location line before any frame has nothing to attach to.
      if (frames.empty()) continue;
      std::string_view rest = line.substr(3);
      // Splits at the last two colons, as clean_location does, so "at C:\src\a.cpp:3:9" keeps
      // "C:\src\a.cpp" as the file.
      auto c2 = rest.rfind(':');
      auto c1 = c2 == std::string_view::npos || c2 == 0 ? std::string_view::npos
                                                        : rest.rfind(':', c2 - 1);
      BacktraceFrame& last = frames.back();
      std::optional<std::uint32_t> l, c;
      if (c1 != std::string_view::npos) {
        l = parse_u32(rest.substr(c1 + 1, c2 - c1 - 1));
        c = parse_u32(rest.substr(c2 + 1));
      }
      if (l && c) {
        last.file = std::string(rest.substr(0, c1));
        last.line = *l;
        last.column = *c;
      } else {
        // A line or column that is not a valid u32 also clears any file set by an earlier location
        // line for the same frame.
        last.file.reset();
      }
      continue;
    }
    auto sep = line.find(": ");
    if (sep == std::string_view::npos || sep == 0) continue;
    if (line.substr(0, sep).find_first_not_of("0123456789") != std::string_view::npos) continue;
    std::string symbol(line.substr(sep + 2));
    // A trailing "::h" followed by exactly 16 hex digits is dropped before demangling, so "7:
    // app::run::h0123456789abcdef" gives "app::run". A suffix of any other length, or with a
    // non-hex character, is kept.
    auto hash = symbol.rfind("::h");
    if (hash != std::string::npos && symbol.size() - hash - 3 == 16) {
      bool all_hex = true;
      for (std::size_t i = hash + 3; i < symbol.size(); ++i) all_hex = all_hex && is_hex(symbol[i]);
      if (all_hex) symbol.resize(hash);
    }
    frames.push_back({demangle(symbol), std::nullopt, 0, 0});
  }
  return frames;
}

// Removes every frame from the front through the matching frame with the highest index. Machinery
// frames are tried first; save or install frames are used only when no machinery frame is found.
// With no match of either kind the list comes back whole.
std::vector<BacktraceFrame> cut_panic_frames(std::vector<BacktraceFrame> frames) {
  auto cut_after = [&](auto matches) -> bool {
    // Scanning from the back finds the last match, so machinery that appears more than once is
    // removed in full.
    for (std::size_t i = frames.size(); i-- > 0;) {
      if (!matches(frames[i])) continue;
      frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(i + 1));
      return true;
    }
    return false;
  };
  if (!cut_after(is_machinery))
    cut_after([](const BacktraceFrame& f) {
      return f.function.find("kelvara::crash::save") != std::string::npos ||
             f.function.find("kelvara::crash::install") != std::string::npos;
    });
  return frames;
}

// Backslashes become '/' first, so the markers also match Windows paths. Markers are tried in list
// order and the first one found wins, keeping the path from that directory on: "C:\b\core\x.cpp"
// gives "core/x.cpp". When no marker matches, only leading "./" pairs are stripped.
std::string short_file_name(std::string_view file) {
  std::string name(file);
  for (char& c : name)
    if (c == '\\') c = '/';
  for (const char* marker : {"/core/", "/platform/", "/usr/include/", "/include/c++/"}) {
    auto at = name.find(marker);
    if (at != std::string::npos) return name.substr(at + 1);
  }
  std::string_view rest(name);
  while (rest.substr(0, 2) == "./") rest.remove_prefix(2);
  return std::string(rest);
}

Json crash_frames_json(const std::vector<BacktraceFrame>& frames) {
  Json list = Json::array();
  std::size_t count = std::min(frames.size(), kMaxFrames);
  // Walks the kept frames backwards, so the list ends with the frame nearest the crash.
  for (std::size_t i = count; i-- > 0;) {
    const BacktraceFrame& f = frames[i];
    std::string function = clean(f.function);
    // The in-app test uses the unscrubbed name and passes when it starts with "kelvara::" or when
    // the text after its first space does.
    auto space = f.function.find(' ');
    bool in_app =
        f.function.rfind("kelvara::", 0) == 0 ||
        (space != std::string::npos && f.function.compare(space + 1, 9, "kelvara::") == 0);
    Json frame = {{"platform", "custom"},
                  {"lang", "cpp"},
                  {"function", function},
                  {"resolved", true},
                  {"in_app", in_app}};
    // Filename, line and column are written only together, and only for frames whose location
    // parsed.
    if (f.file) {
      frame["filename"] = clean(short_file_name(*f.file));
      frame["lineno"] = f.line;
      frame["colno"] = f.column;
    }
    list.push_back(std::move(frame));
  }
  return list;
}

// Builds one unhandled "panic" exception from the scrubbed message and the backtrace, run through
// parse_backtrace, cut_panic_frames and crash_frames_json. It then wraps that exception in the
// event properties. A missing location or thread is sent as JSON null.
Json crash_exception(const Saved& saved) {
  Json exception = {
      {"type", "panic"},
      {"value", clean(saved.message)},
      {"mechanism", {{"handled", false}, {"synthetic", false}}},
      {"stacktrace",
       {{"type", "raw"},
        {"frames", crash_frames_json(cut_panic_frames(parse_backtrace(saved.backtrace)))}}}};
  Json properties;
  properties["$exception_level"] = "fatal";
  properties["$exception_list"] = Json::array({std::move(exception)});
  properties["crashed_at"] = saved.at;
  properties["crashed_version"] = saved.app_version;
  properties["dev_build"] = false;
  properties["panic_location"] =
      saved.location ? Json(clean_location(*saved.location)) : Json(nullptr);
  properties["source"] = "native_crash";
  properties["thread"] = saved.thread ? Json(*saved.thread) : Json(nullptr);
  return properties;
}

// Returns quietly when there is no crash path, the file cannot be opened, or the read fails; in
// those cases the file is left in place. Once read, the file is unlinked before parsing, so a
// record that fails to parse is not read again at a later start and gives no event.
void send_pending_crash(App& app) {
  auto path = crash_path();
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return;
  in.close();
  ::unlink(path->c_str());
  auto saved = parse_saved(text.str());
  if (!saved) return;
  reports::capture(app, "$exception", crash_exception(*saved));
}

}  // namespace kelvara::crash
