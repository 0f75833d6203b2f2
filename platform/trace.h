// Start-up timeline on standard error when KELVARA_TRACE=1: milestones in ms
// since the process was exec'd, from the shell and from the page.
#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string_view>

namespace kelvara::platform {

bool trace_on();
// Prints the milestone the first time it is reached (when tracing).
void trace_mark(std::string_view name);
// Prints a page-file request answered, with the bytes sent (when tracing).
void trace_request(std::string_view path, std::uint64_t bytes, std::string_view encoding);
// Watches the context for its first web process (when tracing).
void trace_context(WebKitWebContext* context);
// Watches the view's loads and takes the page's marks (when tracing).
void trace_view(WebKitWebView* view, WebKitUserContentManager* manager);

}  // namespace kelvara::platform
