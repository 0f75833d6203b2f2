// asset://localhost/<encoded absolute path>: local files on the blocking
// pool, answered on the main thread; with "?fit=<w>x<h>", a JPEG decoded to
// fit that box.
#include <libsoup/soup.h>

#include <memory>
#include <string_view>

#include "core/picture_fit.h"
#include "platform/fitted_picture.h"
#include "platform/gref.h"
#include "platform/scheme_answer.h"
#include "platform/schemes.h"
#include "platform/shell.h"
#include "core/serve_file.h"

namespace kelvara::platform {

namespace {

constexpr std::string_view kAssetPrefix = "asset://localhost/";

// The whole URI must begin with kAssetPrefix, host included; anything else gets a 404.
void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !std::string_view(uri).starts_with(kAssetPrefix)) {
    finish_with_text(request, 404, "text/plain; charset=utf-8", "Not found");
    return;
  }
  // When WebKit reports no method or path, "GET" and "/" stand in for them.
  FileRequest file;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  file.method = method ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  file.raw_path = path ? path : "/";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // The Range header is copied so the file server can answer partial requests.
    if (const char* range = soup_message_headers_get_one(headers, "Range")) file.range = range;
  }
  std::string_view address(uri);
  // The fit query is read from the text after the first '?'; with no '?' an empty view is passed.
  std::size_t query = address.find('?');
  FitQuery fit = read_fit_query(query == std::string_view::npos ? std::string_view()
                                                                : address.substr(query + 1));
  // The shared reference keeps the request alive until the main thread finishes it.
  auto held = shared_gobject(request);
  // Reading and decoding run on the blocking pool, but the answer is finished on the main thread,
  // since WebKit objects belong to it. The answer sits in a shared_ptr so the copyable main-thread
  // lambda can carry it and move it out once.
  Shell::get().app().pools.blocking.post([held, file = std::move(file), fit] {
    auto answer = std::make_shared<HttpAnswer>(fit.asked ? serve_fitted_picture(file, fit.box)
                                                         : serve_file(file));
    Shell::get().post_main([held, answer] { finish_with_answer(held.get(), std::move(*answer)); });
  });
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  // Marked secure and CORS-enabled so secure pages can load asset URLs and fetch them across
  // origins.
  webkit_web_context_register_uri_scheme(context, "asset", on_asset_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "asset");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "asset");
}

}  // namespace kelvara::platform
