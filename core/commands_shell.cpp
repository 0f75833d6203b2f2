// The shell's own small commands with fixed answers.
#include "core/commands.h"

namespace kelvara::commands {

void take_opened_files(App& app, const Call&, const Reply& reply) {
  reply.resolve(Json(app.opened.take()));
}

void dev_start(App&, const Call&, const Reply& reply) {
  Json start = Json::object();
  start["files"] = Json::array();
  start["look"] = nullptr;
  start["background"] = false;
  start["crash"] = Json::array();
  start["review"] = nullptr;
  reply.resolve(start);
}

void quit_app(App& app, const Call&, const Reply& reply) {
  // The reply is sent before quitting. The quit is posted so it runs later on the main thread,
  // after this handler returns; host is captured by reference and must outlive the task.
  reply.resolve(nullptr);
  Host& host = app.host;
  host.post_main([&host] { host.request_quit(0); });
}

void report_blocked(App&, const Call& call, const Reply& reply) {
  // The text is only checked for being a string. A missing or wrong value rejects; otherwise the
  // call resolves with null and the text is unused.
  if (!arg_string(call, "text", reply)) return;
  reply.resolve(nullptr);
}

void support_config(App& app, const Call&, const Reply& reply) {
  const BuildSettings& settings = app.context.settings;
  // If either value is empty, the page gets null instead of a half-filled object.
  if (settings.analytics_key.empty() || settings.analytics_host.empty()) {
    reply.resolve(nullptr);
    return;
  }
  Json config = Json::object();
  config["key"] = settings.analytics_key;
  config["host"] = settings.analytics_host;
  reply.resolve(config);
}

void support_details(App&, const Call&, const Reply& reply) {
  Json details = Json::object();
  details["os"] = "linux";
  details["arch"] = "x86_64";
  reply.resolve(details);
}

void open_default_settings(App&, const Call&, const Reply& reply) {
  reply.reject("Only Windows sets default apps in Settings.");
}

}  // namespace kelvara::commands
