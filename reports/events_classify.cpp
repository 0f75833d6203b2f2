/*
 * Reduces free-form usage details to fixed labels. Viewer ids and file extensions are kept only
 * when they appear in built-in tables, sizes fall into decimal-megabyte bands, and error texts are
 * lowercased and matched by substring against ordered classes. Unmatched values become "other"; a
 * missing viewer or blank extension becomes "none". A small UTF-8 decoder serves trim_space and
 * take_chars, both of which assume valid input.
 */
#include <algorithm>
#include <array>

#include "base/lower_case.h"
#include "reports/events.h"

namespace kelvara::reports {
namespace {

// viewer_kind matches these exactly and case-sensitively, so their order does not matter.
constexpr std::array<std::string_view, 23> kViewers = {
    "archive", "audio", "code",  "comic",  "data",     "diagram", "ebook",    "email",
    "fb2",     "font",  "image", "iwork",  "markdown", "model",   "notebook", "odt",
    "pdf",     "rtf",   "sheet", "slides", "text",     "video",   "word"};

// Must stay lowercase and sorted in byte order, because ext_kind runs binary_search on the lowered
// extension. The declared size must equal the entry count; otherwise the unused slots become empty
// views after "zsh" and break the ordering.
constexpr std::array<std::string_view, 202> kExtensions = {
    "aac",     "adoc",    "arw",        "asciidoc",   "avif",  "bash",     "bat",     "bib",
    "bmp",     "c",       "cbt",        "cbz",        "cc",    "cfg",      "cjs",     "clj",
    "cljc",    "cljs",    "cmake",      "cmd",        "conf",  "cpp",      "cr2",     "cr3",
    "cs",      "css",     "csv",        "cts",        "cxx",   "dart",     "db3",     "diff",
    "dng",     "docx",    "dot",        "drawio",     "edn",   "eml",      "env",     "epub",
    "erf",     "erl",     "ex",         "excalidraw", "exs",   "fb2",      "fish",    "flac",
    "gif",     "glb",     "gltf",       "go",         "gql",   "gradle",   "graphql", "groovy",
    "gv",      "gz",      "h",          "hcl",        "heic",  "heif",     "hh",      "hpp",
    "hs",      "htm",     "html",       "hxx",        "ico",   "ini",      "ipynb",   "jar",
    "java",    "jl",      "jpeg",       "jpg",        "js",    "json",     "json5",   "jsonc",
    "jsonl",   "jsx",     "jxl",        "kdc",        "key",   "kt",       "kts",     "less",
    "log",     "ltx",     "lua",        "m4a",        "m4v",   "markdown", "md",      "mdown",
    "mermaid", "mjs",     "mk",         "mkd",        "mkdn",  "ml",       "mli",     "mm",
    "mmd",     "mov",     "mp3",        "mp4",        "mts",   "ndjson",   "nef",     "nix",
    "nrw",     "numbers", "obj",        "odp",        "ods",   "odt",      "oga",     "ogg",
    "ogv",     "opus",    "orf",        "org",        "otf",   "pages",    "parquet", "patch",
    "pdf",     "pef",     "php",        "pl",         "pm",    "png",      "potx",    "ppsx",
    "pptm",    "pptx",    "properties", "proto",      "ps1",   "psb",      "psd",     "py",
    "pyi",     "r",       "raf",        "rb",         "rs",    "rst",      "rtf",     "rw2",
    "sass",    "scala",   "scss",       "sh",         "sql",   "sqlite",   "sqlite3", "sr2",
    "srf",     "srt",     "srw",        "stl",        "sty",   "svelte",   "svg",     "swift",
    "tab",     "tar",     "tex",        "text",       "tf",    "tgz",      "tif",     "tiff",
    "toml",    "ts",      "tsv",        "tsx",        "ttf",   "txt",      "vtt",     "vue",
    "wav",     "webm",    "webp",       "woff",       "woff2", "x3f",      "xhtml",   "xls",
    "xlsm",    "xlsx",    "xml",        "xsd",        "xsl",   "yaml",     "yml",     "zig",
    "zip",     "zsh"};

// Patterns must be lowercase, because they are matched against lowercased text.
struct ErrorClass {
  std::string_view name;
  std::array<std::string_view, 12> patterns;  // empty entries end the list
};

// Order matters, because the first class with any matching pattern wins: "encrypted file is
// corrupt" is "encrypted", not "invalid_file". The closing parenthesis in "os error 2)" keeps it
// from matching "os error 20)".
constexpr std::array<ErrorClass, 7> kErrorClasses = {{
    {"too_big", {"too big", "too large", "the limit is", "out of memory"}},
    {"permission",
     {"permission denied", "operation not permitted", "access is denied", "os error 13",
      "os error 1)", "os error 5)"}},
    {"file_missing",
     {"does not exist", "no such file", "cannot find the file", "os error 2)",
      "not in the archive"}},
    {"encrypted", {"password", "encrypted"}},
    {"empty", {"is empty", "came out empty", "has no ", "there are no ", "there is no "}},
    {"invalid_file",
     {"not a ", "invalid", "corrupt", "damaged", "malformed", "parsing error", "parse error",
      "unexpected", "does not look like", "could not be unpacked", "unsupported", "not supported"}},
    {"load_failed",
     {"failed to load", "could not load", "could not read", "could not be read",
      "failed to fetch"}},
}};

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000;
}

// Decodes the scalar at `at` of valid UTF-8; sets its length.
char32_t decode(std::string_view s, std::size_t at, std::size_t& length) {
  unsigned char b = static_cast<unsigned char>(s[at]);
  // The sequence length comes from the lead byte alone. A length that would run past the end is
  // clamped, so no byte beyond the view is read. For example, 0xC3 0xA9 gives length 2 and U+00E9.
  length = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
  if (at + length > s.size()) length = s.size() - at;
  char32_t c = length == 1 ? b : length == 2 ? b & 0x1f : length == 3 ? b & 0x0f : b & 0x07;
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (s[at + i] & 0x3f);
  return c;
}

}  // namespace

// Leading scalars are decoded forward. Trailing ones are found by stepping back over continuation
// bytes to each lead byte, never past `start`. A no-break space, "abc" and an ideographic space
// give "abc", and all-space text gives an empty view.
std::string_view trim_space(std::string_view text) {
  std::size_t start = 0, length = 0;
  while (start < text.size() && is_white_space(decode(text, start, length))) start += length;
  std::size_t end = text.size();
  while (end > start) {
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xc0) == 0x80) --lead;
    if (!is_white_space(decode(text, lead, length))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

// Returns a byte prefix covering the first n scalars. An n of zero gives an empty string, and an n
// beyond the text gives all of it. take_chars("héllo", 2) gives "hé", which is three bytes.
std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t at = 0, length = 0;
  for (std::size_t count = 0; count < n && at < text.size(); ++count) {
    decode(text, at, length);
    at += length;
  }
  return std::string(text.substr(0, at));
}

std::string viewer_kind(const std::optional<std::string>& viewer) {
  if (!viewer) return "none";
  for (std::string_view id : kViewers)
    if (id == *viewer) return std::string(id);
  return "other";
}

// Trims and lowercases before the lookup, so " PDF " gives "pdf". A leading dot is not removed, so
// ".pdf" gives "other".
std::string ext_kind(std::string_view ext) {
  std::string lower = unicode_lower(trim_space(ext));
  if (lower.empty()) return "none";
  if (std::binary_search(kExtensions.begin(), kExtensions.end(), std::string_view(lower)))
    return lower;
  return "other";
}

// Bands use decimal megabytes with inclusive lower bounds: 999,999 bytes is "<1MB", 1,000,000 is
// "1-10MB", and 1,000,000,000 is ">1GB".
std::string size_bucket(std::uint64_t bytes) {
  double mb = static_cast<double>(bytes) / 1'000'000.0;
  if (mb < 1) return "<1MB";
  if (mb < 10) return "1-10MB";
  if (mb < 100) return "10-100MB";
  if (mb < 1000) return "100MB-1GB";
  return ">1GB";
}

// Empty pattern slots are skipped because an empty pattern would match any text. Empty error text
// matches nothing and gives "other".
std::string error_class(std::string_view error) {
  std::string lower = unicode_lower(error);
  for (const ErrorClass& kind : kErrorClasses)
    for (std::string_view pattern : kind.patterns)
      if (!pattern.empty() && lower.find(pattern) != std::string::npos)
        return std::string(kind.name);
  return "other";
}

}  // namespace kelvara::reports
