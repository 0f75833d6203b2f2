/*
 * Performs one GET through libcurl with a total deadline and a size cap, and turns each failure
 * into a sentence. `new_request_handle` applies the rules shared by every request: protocols,
 * redirects and no signals. `fetch_site_file` adds the deadline, content decoding and the `keep`
 * callback, which appends into an `Answer` until the cap would be passed. A body is returned only
 * for a finished transfer with a 2xx status.
 */
#include "reports/fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "reports/support.h"

namespace kelvara::reports {
namespace {

struct Answer {
  std::string body;
  std::size_t cap;
  bool too_big = false;
};

// Returning a count other than `n` makes libcurl abort with a write error. With cap 8 MiB, a body
// 100 bytes short of it and a 200-byte chunk, this returns 0 and sets `too_big`.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  if (answer->body.size() + n > answer->cap) {
    answer->too_big = true;
    return 0;
  }
  answer->body.append(data, n);
  return n;
}

}  // namespace

bool loopback_http(const std::string& url) {
  constexpr std::string_view host = "http://127.0.0.1";
  return url.starts_with(host) &&
         (url.size() == host.size() || url[host.size()] == ':' || url[host.size()] == '/');
}

// Whole GiB first, then whole MiB: 2048 MiB gives "2 GiB", 3 MiB plus one byte gives "3145729
// bytes", and 0 gives "0 bytes".
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t mib = 1024 * 1024, gib = mib * 1024;
  if (bytes % gib == 0 && bytes > 0) return std::to_string(bytes / gib) + " GiB";
  if (bytes % mib == 0 && bytes > 0) return std::to_string(bytes / mib) + " MiB";
  return std::to_string(bytes) + " bytes";
}

void* new_request_handle(const std::string& url, const std::string& ca_file, char* error_buffer) {
  static std::once_flag ready;
  // `call_once` runs the global init a single time, even when the first calls race.
  std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  if (!h) return nullptr;
  // Plain http is allowed only for loopback URLs; redirects are limited to https whatever the
  // first URL was.
  const char* protocols = loopback_http(url) ? "http,https" : "https";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // libcurl writes into this buffer during the transfer, so it must outlive `curl_easy_perform`.
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  if (!ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca_file.c_str());
  return h;
}

FetchResult fetch_site_file(const std::string& url, const std::string& name,
                            const FetchOptions& options, const std::string& ca_file) {
  // Zeroed so that `error[0]` shows whether libcurl wrote a message.
  char error[CURL_ERROR_SIZE] = {};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(
      static_cast<CURL*>(new_request_handle(url, ca_file, error)), curl_easy_cleanup);
  if (!curl) return {false, "The HTTP client could not be made."};
  Answer answer{.body = {}, .cap = options.cap};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.deadline_ms);
  // An empty string makes libcurl offer every encoding it supports and decode the answer, so the
  // cap counts decoded bytes.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);

  // The transfer's own failure comes first: a refused redirect still leaves
  // the redirect's status behind.
  const CURLcode code = curl_easy_perform(h);
  // Checked before `code`, because the abort from `keep` also shows up as a transfer error.
  if (answer.too_big) return {false, name + " is bigger than " + size_text(options.cap)};
  if (code != CURLE_OK) return {false, error[0] ? error : curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Status 0, from a transfer without a response code, also lands here.
  if (status < 200 || status > 299) return {false, name + " answered " + status_text(status)};
  return {true, std::move(answer.body)};
}

}  // namespace kelvara::reports
