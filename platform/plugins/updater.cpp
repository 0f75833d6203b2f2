// plugin:updater — check and download_and_install for the bundle. The work
// is in updater/; here are the handles (rids) per window, the progress
// channel and the cancellation at quit or when the window closes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/bundle.h"
#include "core/fatal.h"
#include "platform/plugins/plugin_args.h"
#include "updater/updater.h"

namespace kelvara::platform {

namespace {

using Clock = std::chrono::steady_clock;
// Minimum gap between two Progress messages on one channel.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

// An offer found by check, kept until the window's next check, its destruction, or a successful
// install.
struct Handle {
  std::string label;
  updater::Offer offer;
};

// Shared by the installing worker, the main thread and the quit hook. stop is an atomic handed to
// the installer, and ended is set once the install returns.
struct InstallRun {
  std::string label;
  std::atomic<bool> stop{false};
  bool ended = false;  // under Updates::runs_mutex
};

// How long the exit waits for a stopped download to remove its file.
constexpr auto kStopGrace = std::chrono::seconds(2);

// Main thread only.
struct Updates {
  // Filled by register_updater_plugin and copied into each worker task.
  updater::UpdaterSettings settings;
  // Starts at 1 and only grows, so no rid is handed out twice in a run.
  std::uint64_t next_rid = 1;
  std::map<std::uint64_t, Handle> handles;
  // Windows that already have a destroy handler, so watch connects at most one per window.
  std::set<GtkWindow*> watched;
  std::mutex runs_mutex;  // the quit hook runs on a thread of its own
  std::condition_variable run_ended;
  std::vector<std::shared_ptr<InstallRun>> runs;

  void stop_runs(const std::string* label) {
    std::lock_guard lock(runs_mutex);
    for (auto& run : runs)
      if (!label || run->label == *label) run->stop = true;
  }

  // At quit: every download stops and removes its file, within the grace.
  void stop_all_and_wait() {
    stop_runs(nullptr);
    std::unique_lock lock(runs_mutex);
    // Returns when every listed run has ended or after kStopGrace, whichever comes first; runs
    // that have ended but are not yet erased by the main thread count as ended.
    run_ended.wait_for(lock, kStopGrace, [&] {
      for (const auto& run : runs)
        if (!run->ended) return false;
      return true;
    });
  }
};

Updates& updates() {
  static Updates* state = new Updates;  // outlives the workers at exit
  return *state;
}

// Progress chunks summed and sent at most every 100 ms; the rest goes out
// before "Finished".
class Channel {
 public:
  Channel(std::string label, double id) : label_(std::move(label)), id_(id) {}
  void started(std::optional<std::uint64_t> length) {
    Json data = Json::object();
    if (length) data["contentLength"] = *length;
    send({{"event", "Started"}, {"data", data}});
  }
  // Sizes add up until 100 ms have passed since the last flush, and last_ starts at the clock's
  // epoch, so the first chunk goes out at once. For example, chunks of 4096 every 10 ms send 4096
  // first, then 40960 about every tenth chunk.
  void progress(std::size_t n) {
    pending_ += n;
    const auto now = Clock::now();
    if (now - last_ < kProgressEvery) return;
    last_ = now;
    flush();
  }
  void finished() {
    flush();
    send({{"event", "Finished"}});
  }

 private:
  // An empty sum sends nothing, so finished adds no zero-length Progress.
  void flush() {
    if (pending_ == 0) return;
    send({{"event", "Progress"}, {"data", {{"chunkLength", pending_}}}});
    pending_ = 0;
  }
  // id_ is the channel number the page passed as onEvent.
  void send(Json message) { Shell::get().send_channel(label_, id_, std::move(message)); }

  std::string label_;
  double id_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_{};
};

// The handles and a running install of a window end with it.
void watch(ShellWindow& window) {
  Updates& state = updates();
  if (!state.watched.insert(window.window).second) return;
  // Being captureless, + turns it into a plain function for G_CALLBACK; the label copy is the
  // connection's data, deleted by the destroy notify below.
  auto on_destroy = [](GtkWidget* widget, gpointer data) {
    const auto& label = *static_cast<const std::string*>(data);
    Updates& state = updates();
    state.watched.erase(GTK_WINDOW(widget));
    std::erase_if(state.handles, [&](const auto& entry) { return entry.second.label == label; });
    state.stop_runs(&label);
  };
  g_signal_connect_data(
      window.window, "destroy", G_CALLBACK(+on_destroy), new std::string(window.label),
      [](gpointer p, GClosure*) { delete static_cast<std::string*>(p); }, GConnectFlags(0));
}

// Only an absent or empty list of request headers is taken.
bool headers_accepted(const Call& call, const Reply& reply) {
  if (!arg_given(call, "headers")) return true;
  const Json& args = std::get<Json>(call.payload);
  // A non-empty array or any non-array value is rejected with "an empty list".
  const Json& headers = args["headers"];
  if (headers.is_array() && headers.empty()) return true;
  reject_value(call, "headers", reply, "an empty list");
  return false;
}

// Rejects unless the payload is an object holding a JSON number at key; integers are read as
// doubles.
std::optional<double> number_arg(const Call& call, std::string_view key, const Reply& reply) {
  const Json* args = std::get_if<Json>(&call.payload);
  if (args && args->is_object()) {
    const auto it = args->find(key);
    if (it != args->end() && it->is_number()) return it->get<double>();
  }
  reject_value(call, key, reply, "a number");
  return std::nullopt;
}

void check(App& app, const Call& call, const Reply& reply, const Grant*) {
  if (!headers_accepted(call, reply)) return;
  ShellWindow* window = calling_window(call, reply);
  if (!window) return;
  // The settings are copied, so the worker never touches the main-thread state.
  const updater::UpdaterSettings settings = updates().settings;
  if (auto allowed = updater::may_update(settings); !allowed) {
    reply.reject(allowed.error);
    return;
  }
  watch(*window);
  app.pools.blocking.post([&app, reply, settings, label = call.label] {
    auto found = updater::check_for_update(settings);
    app.host.post_main([reply, label, found = std::move(found)]() mutable {
      Updates& state = updates();
      // A newer check from the window replaces its handle.
      std::erase_if(state.handles, [&](const auto& entry) { return entry.second.label == label; });
      // An error rejects, and no update resolves null. A window that closed meanwhile also
      // resolves null, with no handle stored. Otherwise the offer gets the next rid.
      if (!found) return reply.reject(found.error);
      if (!*found) return reply.resolve(nullptr);
      if (!Shell::get().find(label)) return reply.resolve(nullptr);
      const std::uint64_t rid = state.next_rid++;
      const updater::Offer& offer = **found;
      Json answer = {{"rid", rid},
                     {"currentVersion", state.settings.current_version},
                     {"version", offer.version},
                     {"date", offer.date},
                     {"body", offer.body},
                     {"rawJson", offer.raw}};
      state.handles[rid] = Handle{label, std::move(**found)};
      reply.resolve(answer);
    });
  });
}

void download_and_install(App& app, const Call& call, const Reply& reply, const Grant*) {
  const auto channel_id = number_arg(call, "onEvent", reply);
  if (!channel_id) return;
  const auto rid = number_arg(call, "rid", reply);
  if (!rid) return;
  if (!headers_accepted(call, reply)) return;
  ShellWindow* window = calling_window(call, reply);
  if (!window) return;
  Updates& state = updates();
  // Negative numbers skip the lookup, and the back-conversion refuses fractions: 2.5 casts to 2
  // and finds handle 2, but 2 differs from 2.5.
  const auto handle =
      *rid >= 0 ? state.handles.find(static_cast<std::uint64_t>(*rid)) : state.handles.end();
  if (handle == state.handles.end() || handle->second.label != call.label ||
      static_cast<double>(handle->first) != *rid) {
    reply.reject("There is no update with the handle " + Json(*rid).dump() + " for this window.");
    return;
  }
  // The run is listed under the lock before the task is posted, so a quit hook starting after this
  // waits for it.
  auto run = std::make_shared<InstallRun>();
  run->label = call.label;
  {
    std::lock_guard lock(state.runs_mutex);
    state.runs.push_back(run);
  }
  // Offer and settings are copied, so erasing the window's handle meanwhile leaves the install
  // intact.
  app.pools.blocking.post([&app, reply, run, settings = state.settings,
                           offer = handle->second.offer, rid = handle->first,
                           channel_id = *channel_id] {
    auto channel = std::make_shared<Channel>(run->label, channel_id);
    updater::InstallEvents events{
        .started = [channel](auto length) { channel->started(length); },
        .progress = [channel](std::size_t n) { channel->progress(n); },
        .finished = [channel] { channel->finished(); },
    };
    auto done = updater::install_update(settings, offer, events, run->stop);
    {
      // ended is set and waiters are woken here, not on the main thread, so the quit hook's wait
      // does not depend on the main loop.
      std::lock_guard lock(updates().runs_mutex);
      run->ended = true;
      updates().run_ended.notify_all();
    }
    app.host.post_main([reply, run, rid, done = std::move(done)] {
      Updates& state = updates();
      {
        std::lock_guard lock(state.runs_mutex);
        std::erase(state.runs, run);
      }
      // On failure the handle stays and the same rid can be tried again.
      if (!done) return reply.reject(done.error);
      state.handles.erase(rid);
      reply.resolve(nullptr);
    });
  });
}

}  // namespace

void register_updater_plugin(PluginRegistry& registry) {
  // A failed preparation ends the program through fatal.
  if (auto ready = updater::prepare_updater(); !ready) fatal("Failed to setup app: " + ready.error);
  Shell& shell = Shell::get();
  const Json& config = shell.context().config.updater;
  updater::UpdaterSettings& settings = updates().settings;
  // Only the first endpoint is used and only when it is a string; pubkey likewise must be a
  // string, otherwise the setting keeps its default.
  const Json* endpoints =
      config.is_object() && config.contains("endpoints") ? &config["endpoints"] : nullptr;
  if (endpoints && endpoints->is_array() && !endpoints->empty() && (*endpoints)[0].is_string())
    settings.endpoint = (*endpoints)[0].get<std::string>();
  if (config.is_object() && config.contains("pubkey") && config["pubkey"].is_string())
    settings.pubkey = config["pubkey"].get<std::string>();
  settings.current_version = shell.context().config.version;
  if (const auto& bundle = bundle_at_start()) settings.target = bundle->target;
  // Quit stops a running download; a restart that failed lets the next one run.
  shell.add_exit_hook([] { updates().stop_all_and_wait(); });
  registry.add("plugin:updater|check", check);
  registry.add("plugin:updater|download_and_install", download_and_install);
}

}  // namespace kelvara::platform
