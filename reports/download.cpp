/*
 * Streams one HTTP GET through libcurl into a caller's sink. The three callbacks share one
 * Transfer record on download's stack through libcurl's user pointers. on_header decides at the
 * end of each answer's headers whether the body is wanted, on_body hands chunks to the sink under
 * the size cap, and on_progress polls the stop flag. When a callback refuses, curl_easy_perform
 * ends early, and download reads the Transfer flags before curl's own code to word the failure.
 */
#include "reports/download.h"

#include <curl/curl.h>

#include <memory>

#include "reports/support.h"

namespace kelvara::reports {
namespace {

// Lives for a single download call; the options and sink it refers to must outlive
// curl_easy_perform.
struct Transfer {
  CURL* handle;
  const DownloadOptions& options;
  DownloadSink& sink;
  std::uint64_t received = 0;
  long refused_status = 0;  // a final answer that is not 2xx
  bool too_big = false;
  // Set only once a 2xx answer's headers are accepted; until then on_body discards what it is
  // given.
  bool begun = false;
  bool sink_failed = false;
};

// At the end of each answer's headers: a redirect is followed, a 2xx begins
// the body, anything else ends the transfer before its body.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // libcurl passes each header line separately. Only the blank line that ends a block ("\r\n" or
  // "\n") goes further, so status and length are read once per answer.
  if (n > 2 || (n == 2 && data[0] != '\r') || (n == 1 && data[0] != '\n')) return n;
  long status = 0;
  curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
  // Interim 1xx answers and 3xx redirects pass through untouched; a status of 0 also falls in
  // here.
  if (status < 200 || (status >= 300 && status < 400)) return n;
  if (status > 299) {
    t->refused_status = status;
    // Returning fewer bytes than were given makes libcurl abort the transfer.
    return 0;
  }
  curl_off_t length = -1;
  curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // A declared length over the cap ends the transfer before any body byte reaches the sink; an
  // undeclared length (-1) is left for on_body to police.
  if (length >= 0 && static_cast<std::uint64_t>(length) > t->options.cap) {
    t->too_big = true;
    return 0;
  }
  t->begun = true;
  if (t->sink.started)
    t->sink.started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->begun) return n;  // the body of a redirect
  // Checked before adding, so received never exceeds cap. With a cap of 100 and 90 already
  // received, a 20-byte chunk ends the transfer even though its first 10 bytes would fit.
  if (t->received + n > t->options.cap) {
    t->too_big = true;
    return 0;
  }
  t->received += n;
  if (!t->sink.chunk(data, n)) {
    t->sink_failed = true;
    return 0;
  }
  return n;
}

// A nonzero return makes libcurl abort, so a stop flag set during the download ends it at the next
// progress call.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->options.stop && t->options.stop->load() ? 1 : 0;
}

}  // namespace

FetchResult download(const std::string& url, const std::string& name, const std::string& too_big,
                     const DownloadOptions& options, DownloadSink& sink) {
  char error[CURL_ERROR_SIZE] = {};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(
      static_cast<CURL*>(new_request_handle(url, options.ca_file, error)), curl_easy_cleanup);
  if (!curl) return {false, "The HTTP client could not be made."};
  CURL* h = curl.get();
  Transfer transfer{.handle = h, .options = options, .sink = sink};
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Without this, libcurl never calls on_progress, and the stop flag would go unseen.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

  // The transfer's own failure comes first: a refused redirect still leaves
  // the redirect's status behind.
  const CURLcode code = curl_easy_perform(h);
  // A callback's refusal reaches `code` only as a generic write or abort error, so its own flags
  // are read first to give the specific reason.
  if (transfer.too_big) return {false, too_big};
  if (transfer.refused_status)
    return {false, name + " answered " + status_text(transfer.refused_status)};
  if (transfer.sink_failed) return {false, sink.failure};
  if (code != CURLE_OK) return {false, error[0] ? error : curl_easy_strerror(code)};
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Catches a final answer outside 2xx that on_header let through, such as a 3xx that was not
  // followed.
  if (status < 200 || status > 299) return {false, name + " answered " + status_text(status)};
  return {true, {}};
}

}  // namespace kelvara::reports
