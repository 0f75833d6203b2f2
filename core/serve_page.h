// The page-file scheme: one request path to one answer.
#pragma once
#include <string_view>

#include "app_context.h"
#include "http.h"

namespace kelvara {

// The policy header for an HTML answer of `page_key`: directives in
// configuration order, script-src extended with the page's script hashes,
// media-src extended with `media_origin` when not empty.
std::string build_policy(const AppConfig& config, const AssetIndex& index,
                         std::string_view page_key, std::string_view media_origin);

// Path as the scheme gives it (still percent-encoded). Falls back to
// "{}.html", "{}/index.html", "index.html"; status 404 when even the index is
// missing. HTML carries the policy; every answer has Content-Type,
// Content-Length and Cache-Control: no-cache. The pictures frame
// (`pictures-frame.html`) has a policy of its own: web pictures, no script.
HttpAnswer serve_page(const AppConfig& config, const AssetIndex& index, std::string_view raw_path,
                      std::string_view media_origin);

}  // namespace kelvara
