// plugin:webview — pop-out windows in the same web context.
#include <cmath>

#include "shell/platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

// An optional whole number of pixels; false after a rejection.
bool optional_pixels(const Call& call, const char* key, const Reply& reply,
                     std::optional<int>& out) {
  // An absent key leaves out untouched and counts as success.
  if (!arg_given(call, key)) return true;
  const auto value = arg_as<double>(call, key, reply);
  if (!value) return false;
  // Rejects NaN, infinities and anything beyond a million either way, which keeps lround within
  // int; for example, 799.5 becomes 800.
  if (!std::isfinite(*value) || std::fabs(*value) > 1e6) {
    reject_value(call, key, reply, "a number of pixels");
    return false;
  }
  out = static_cast<int>(std::lround(*value));
  return true;
}

void create_webview_window(App& app, const Call& call, const Reply& reply, const Grant*) {
  const auto label = arg_string(call, "label", reply);
  if (!label) return;
  const auto url = arg_string(call, "url", reply);
  if (!url) return;

  WindowRequest request;
  request.config.label = *label;
  request.config.url = *url;
  // The title defaults to the product name unless the call gives one.
  request.config.title = app.context.config.product_name;
  if (arg_given(call, "title")) {
    const auto title = arg_string(call, "title", reply);
    if (!title) return;
    request.config.title = *title;
  }
  std::optional<int> width, height, min_width, min_height;
  // The checks run in this order and stop at the first rejection, so at most one rejection is
  // sent; x and y go straight into the request.
  if (!optional_pixels(call, "width", reply, width) ||
      !optional_pixels(call, "height", reply, height) ||
      !optional_pixels(call, "minWidth", reply, min_width) ||
      !optional_pixels(call, "minHeight", reply, min_height) ||
      !optional_pixels(call, "x", reply, request.x) ||
      !optional_pixels(call, "y", reply, request.y)) {
    return;
  }
  // Missing sizes default to 800 by 600 with no minimum.
  request.config.width = width.value_or(800);
  request.config.height = height.value_or(600);
  request.config.min_width = min_width.value_or(0);
  request.config.min_height = min_height.value_or(0);
  if (arg_given(call, "focus")) {
    const auto focus = arg_bool(call, "focus", reply);
    if (!focus) return;
    request.focus = *focus;
  }

  std::string error;
  if (Shell::get().create_window(request, &error) == nullptr) {
    // The creator's own error text is preferred; otherwise the message names the label.
    reply.reject(error.empty() ? "The window " + *label + " could not be created." : error);
    return;
  }
  reply.resolve(nullptr);
}

}  // namespace

void register_webview_plugin(PluginRegistry& registry) {
  registry.add("plugin:webview|create_webview_window", create_webview_window);
}

}  // namespace kelvara::platform
