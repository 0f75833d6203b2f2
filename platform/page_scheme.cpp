// kelvara://localhost/: the page's files, and the byte-body command POSTs
// under /__ipc/.
#include <string_view>

#include "platform/bridge.h"
#include "platform/scheme_answer.h"
#include "platform/schemes.h"
#include "platform/shell.h"
#include "platform/trace.h"
#include "core/serve_page.h"

namespace kelvara::platform {

namespace {

constexpr std::string_view kPagePrefix = "kelvara://localhost/";
constexpr std::string_view kIpcPrefix = "/__ipc/";

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !std::string_view(uri).starts_with(kPagePrefix)) {
    finish_with_text(request, 404, "text/plain; charset=utf-8", "Not found");
    return;
  }
  const char* raw = webkit_uri_scheme_request_get_path(request);
  std::string_view path = raw ? raw : "/";
  // "/__ipc" and "/__ipc/" pass an empty name to the bridge, and "/__ipc/save" passes "save".
  if (path.starts_with(kIpcPrefix) || path == "/__ipc") {
    bridge_post(request, path.size() > kIpcPrefix.size() ? path.substr(kIpcPrefix.size()) : "");
    return;
  }
  Shell& shell = Shell::get();
  HttpAnswer answer =
      serve_page(shell.context().config, shell.context().assets, path, shell.media_origin());
  // The header is looked up only when tracing is on.
  if (trace_on()) {
    const std::string* encoding = answer.header("Content-Encoding");
    trace_request(path, answer.body_length(), encoding ? *encoding : "");
  }
  finish_with_answer(request, std::move(answer));
}

}  // namespace

// The scheme is registered without user data. Marking it secure and CORS-enabled lets WebKit treat
// its pages as secure origins and allow cross-origin requests to them.
void register_page_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, "kelvara", on_page_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "kelvara");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "kelvara");
}

}  // namespace kelvara::platform
