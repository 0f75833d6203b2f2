/*
 * Sends event bodies either to a sink set by tests or as posts on the runtime pool. Each queued
 * post holds a shared Flight that counts it in in_flight until the task is destroyed.
 * drain_captures waits on that count, then sets abort_posts so the progress callback cancels the
 * transfers still running. resume_captures clears the flag again.
 */
#include "reports/capture_task.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "reports/capture.h"

namespace kelvara::reports {
namespace {

// Answers larger than 64 KiB abort the transfer.
constexpr std::size_t kAnswerCap = 64 * 1024;

std::mutex sink_mutex;
std::function<void(const Json&)>& sink() {
  static std::function<void(const Json&)> s;
  return s;
}
// Total deadline of one post: 15 s.
constexpr long kDeadlineMs = 15000;
std::atomic<bool> abort_posts{false};

std::mutex flight_mutex;
std::condition_variable flight_done;
int in_flight = 0;

// One post counted from its start until its task is gone.
struct Flight {
  // Counts the post in when it is created. The destructor counts it out and wakes drain_captures
  // when the count reaches zero.
  Flight() {
    std::lock_guard guard(flight_mutex);
    ++in_flight;
  }
  ~Flight() {
    std::lock_guard guard(flight_mutex);
    if (--in_flight == 0) flight_done.notify_all();
  }
  Flight(const Flight&) = delete;
  Flight& operator=(const Flight&) = delete;
};

struct Answer {
  std::size_t size = 0;
};

std::size_t take_answer(char*, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  std::size_t n = size * count;
  // Returning fewer bytes than given makes curl fail the transfer. For example, after 62 KiB a
  // further 4 KiB chunk exceeds 65536, so the post ends with status 0.
  if (answer->size + n > kAnswerCap) return 0;  // aborts the transfer
  answer->size += n;
  return n;
}

int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes curl abort the transfer, which is how drain_captures stops posts still
  // running.
  return abort_posts.load() ? 1 : 0;
}

bool loopback_http(const std::string& url) {
  for (const char* prefix : {"http://127.0.0.1:", "http://127.0.0.1/", "http://localhost:",
                             "http://localhost/", "http://[::1]:", "http://[::1]/"})
    if (url.starts_with(prefix)) return true;
  return false;
}

}  // namespace

bool analytics_available(const App& app) {
  return !app.context.settings.analytics_key.empty() &&
         !app.context.settings.analytics_host.empty();
}

Json capture_body(const std::string& api_key, const std::string& name,
                  const std::string& distinct_id, const Json& common, const Json& own) {
  nlohmann::json properties = nlohmann::json::object();
  // own is merged after common, so its keys replace common's keys of the same name.
  for (const auto& [key, value] : common.items()) properties[key] = nlohmann::json(value);
  for (const auto& [key, value] : own.items()) properties[key] = nlohmann::json(value);
  nlohmann::json body = {{"api_key", api_key},
                         {"distinct_id", distinct_id},
                         {"event", name},
                         {"properties", std::move(properties)}};
  return Json(body);  // std::map order: sorted at every depth
}

long post_capture(const std::string& url, const std::string& body, long timeout_ms) {
  CURL* curl = curl_easy_init();
  // 0 also covers a failed handle setup.
  if (!curl) return 0;
  Answer answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, loopback_http(url) ? "http,https" : "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // NOSIGNAL keeps curl from using signals for its timeouts, which would be unsafe on pool
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_answer);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  long status = 0;
  // The status is read only after a finished transfer. Timeouts, aborts and an answer over the cap
  // all return 0.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return status;
}

void capture_task(App& app, Json body) {
  if (!analytics_available(app)) return;
  {
    std::lock_guard guard(sink_mutex);
    // The sink is called under sink_mutex and takes the body instead of the network.
    if (sink()) {
      sink()(body);
      return;
    }
  }
  static std::once_flag curl_ready;
  // curl's global setup runs once, before the first handle is made.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string url = app.context.settings.analytics_host + "/capture/";
  auto text = dump_strict(body);
  // A body that cannot be dumped strictly is dropped.
  if (!text) return;
  long timeout = kDeadlineMs;
  auto flight = std::make_shared<Flight>();  // also ends when a stopped pool drops the task
  app.pools.runtime.post([url = std::move(url), text = std::move(*text), timeout, flight] {
    post_capture(url, text, timeout);
  });
}

void set_capture_sink(std::function<void(const Json&)> s) {
  std::lock_guard guard(sink_mutex);
  sink() = std::move(s);
}

void drain_captures() {
  std::unique_lock lock(flight_mutex);
  // Waits up to 1.5 s for every post to end. If posts remain, it aborts them and waits at most 0.5
  // s more, so the call blocks about 2 s at most.
  if (flight_done.wait_for(lock, std::chrono::milliseconds(1500), [] { return in_flight == 0; }))
    return;
  abort_posts = true;  // the progress callback ends what is left
  // Returns whether or not the remaining posts have finished.
  flight_done.wait_for(lock, std::chrono::milliseconds(500), [] { return in_flight == 0; });
}

void resume_captures() {
  abort_posts = false;
}

}  // namespace kelvara::reports
