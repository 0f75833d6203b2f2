/*
 * Answers the page scheme from the asset index. serve_page decodes the request path and tries it
 * as written, with ".html", as a folder's index.html and finally as the root index.html. It
 * returns the first candidate that has both an index entry and bytes. Each answer gets a
 * Content-Security-Policy: a fixed one for the pictures frame, otherwise build_policy's, built
 * from the configured directives with script-src and media-src extended.
 */
#include "core/serve_page.h"

#include <algorithm>

#include "base/mime.h"
#include "base/utf8.h"
#include "core/serve_file.h"

namespace kelvara {
namespace {

// Splits on single spaces and skips empty pieces: "a  b " gives "a" and "b".
std::vector<std::string> split_sources(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t space = text.find(' ', i);
    if (space == std::string_view::npos) space = text.size();
    if (space > i) out.emplace_back(text.substr(i, space - i));
    i = space + 1;
  }
  return out;
}

bool listed(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The frame a message body is shown in once its reader asked for pictures
// from the web: those pictures and nothing else, no script of its own.
constexpr std::string_view kPicturesFrame = "/pictures-frame.html";
constexpr std::string_view kPicturesFramePolicy =
    "default-src 'none'; img-src https: data: blob: asset:; style-src 'unsafe-inline'; "
    "font-src data: blob:; script-src 'none'; object-src 'none'; base-uri 'none'; form-action "
    "'none'";

}  // namespace

std::string build_policy(const AppConfig& config, const AssetIndex& index,
                         std::string_view page_key, std::string_view media_origin) {
  std::string out;
  for (const auto& [directive, text] : config.csp) {
    std::vector<std::string> sources = split_sources(text);
    // A directive listed here keeps its configured sources, except for the media-src addition
    // below.
    bool untouched = listed(config.dangerous_disable_asset_csp_modification, directive);
    if (directive == "script-src" && !untouched) {
      // "'self'" is added only when absent, then every script hash of this page is appended.
      if (!listed(sources, "'self'")) sources.emplace_back("'self'");
      for (std::string& hash : index.asset_script_hashes(page_key))
        sources.push_back(std::move(hash));
    }
    // The media origin is added only when the configuration has a media-src directive; without
    // one, nothing adds it.
    if (directive == "media-src" && !media_origin.empty()) sources.emplace_back(media_origin);
    if (!out.empty()) out += "; ";
    out += directive;
    for (const std::string& s : sources) {
      out += ' ';
      out += s;
    }
  }
  return out;
}

HttpAnswer serve_page(const AppConfig& config, const AssetIndex& index, std::string_view raw_path,
                      std::string_view media_origin) {
  // One trailing slash is dropped, so "docs/" tries "docs", "docs.html" and "docs/index.html".
  std::string_view trimmed = raw_path;
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string decoded;
  // A malformed escape is not refused: the path is kept as received and then passed through
  // decode_lossy.
  if (!percent_decode(trimmed, decoded)) decoded = std::string(trimmed);
  std::string path = decode_lossy(decoded);
  // An empty path means the root: a request for "/" becomes "" here and serves index.html.
  if (path.empty())
    path = "index.html";
  else if (path.starts_with('/'))
    path.erase(0, 1);

  // The last candidate sends any unknown path to the root index. A 404 is left only when
  // index.html itself has no entry or no bytes.
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (const std::string& candidate : candidates) {
    const AssetEntry* entry = index.find(candidate);
    if (!entry) continue;
    std::optional<std::string> bytes = index.asset_get(candidate);
    // An entry whose bytes cannot be had moves on to the next candidate rather than failing the
    // request.
    if (!bytes) continue;
    HttpAnswer answer;
    // The entry's own type wins; the key's extension is only the fallback.
    std::string_view mime = entry->mime.empty() ? mime_for_path(entry->key) : entry->mime;
    answer.headers = {{"Content-Type", std::string(mime)},
                      {"Content-Length", std::to_string(bytes->size())},
                      {"Cache-Control", "no-cache"}};
    // Every answer carries the policy: a worker script runs under its own
    // answer's policy, not the page's.
    answer.headers.emplace_back("Content-Security-Policy",
                                entry->key == kPicturesFrame
                                    ? std::string(kPicturesFramePolicy)
                                    : build_policy(config, index, entry->key, media_origin));
    answer.body.push_back(BodySegment{std::move(*bytes), nullptr, 0, 0});
    return answer;
  }
  HttpAnswer missing;
  missing.status = 404;
  missing.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                     {"Content-Length", "0"},
                     {"Cache-Control", "no-cache"}};
  return missing;
}

}  // namespace kelvara
