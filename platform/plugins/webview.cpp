// plugin:webview — pop-out windows in the same web context.
#include "platform/plugins/plugin_args.h"
#include "core/window_request.h"

namespace kelvara::platform {

namespace {

// Answers once the window is registered and shown, before its page loads.
void create_webview_window(App& app, const Call& call, const Reply& reply, const Grant*) {
  // The shell is fetched once and used both for the label check inside the request reader and for
  // creating the window below.
  auto& shell = Shell::get();
  // The lambda reports whether a label already belongs to a registered window, so the reader can
  // refuse a label that is taken.
  const auto spec = read_window_request(
      call, reply, app.context.config.product_name,
      [&shell](std::string_view label) { return shell.find(label) != nullptr; });
  // An empty result returns without replying here; the reader was handed the reply.
  if (!spec) return;

  WindowRequest request;
  request.config.label = spec->label;
  request.config.url = spec->path;
  request.config.title = spec->title;
  request.config.width = spec->width;
  request.config.height = spec->height;
  request.config.min_width = spec->min_width;
  request.config.min_height = spec->min_height;
  // A position is copied only when the spec has one; otherwise x and y stay empty.
  if (spec->position) {
    request.x = spec->position->first;
    request.y = spec->position->second;
  }
  request.focus = spec->focus;

  std::string error;
  if (shell.create_window(request, &error) == nullptr) {
    // When create_window leaves no message, the reply names the label, e.g. "The window settings
    // could not be created."
    reply.reject(error.empty() ? "The window " + spec->label + " could not be created." : error);
    return;
  }
  reply.resolve(nullptr);
}

}  // namespace

void register_webview_plugin(PluginRegistry& registry) {
  // The handler is keyed by the full "plugin:webview|<command>" name.
  registry.add("plugin:webview|create_webview_window", create_webview_window);
}

}  // namespace kelvara::platform
