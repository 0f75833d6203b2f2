/*
 * Uploads a report screenshot. The command passes base64 PNG text to upload_report_image, which
 * strips data-URL prefixes, decodes the text and checks the size against kReportLimitBytes.
 * post_picture then sends the bytes with libcurl to the site's report-image path. keep_answer
 * collects the reply body into an Answer, capped at 64 KiB. That body must be a JSON object with a
 * string "url", which becomes the result; every other outcome becomes a rejection text.
 */
#include <curl/curl.h>

#include <memory>

#include "base/json.h"
#include "reports/support.h"

namespace kelvara::reports {
namespace {

constexpr std::string_view kDataUrlPrefix = "data:image/png;base64,";
constexpr std::size_t kAnswerLimit = 64 * 1024;

struct Answer {
  std::string body;
  bool too_big = false;
};

// Returning fewer bytes than were given makes curl abort the transfer with a write error, so a
// body over kAnswerLimit is flagged instead of being kept in part.
std::size_t keep_answer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  if (answer->body.size() + n > kAnswerLimit) {
    answer->too_big = true;
    return 0;  // stops the transfer
  }
  answer->body.append(data, n);
  return n;
}

// Plain http is allowed only to a loopback stand-in (the test profile);
// builds for users are configured with https addresses only.
bool loopback_http(const std::string& url) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    if (!url.starts_with(host)) continue;
    if (url.size() == host.size()) return true;
    const char next = url[host.size()];
    if (next == ':' || next == '/') return true;
  }
  return false;
}

UploadResult post_picture(const Bytes& picture, const std::string& url, long deadline_ms) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return {false, "The HTTP client could not be made."};
  // The empty "Expect:" header stops curl from sending "Expect: 100-continue" and waiting before
  // it sends the body.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(curl_slist_append(nullptr, "Content-Type: image/png"), "Expect:"),
      curl_slist_free_all);
  Answer answer;
  char error[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Only the scheme chosen here may be used, so a plain http address that is not loopback fails
  // instead of sending.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, loopback_http(url) ? "http" : "https");
  // Redirects are not followed, so a 3xx answer falls through to the status check below.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, deadline_ms);
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  // The picture is binary, not text: its length comes from POSTFIELDSIZE_LARGE, and an empty
  // picture still passes a valid pointer.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS,
                   picture.empty() ? "" : reinterpret_cast<const char*>(picture.data()));
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(picture.size()));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_answer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // An oversized answer stops with a write error. If a status arrived, the code goes on so that a
  // bad status is reported before the size; for example, a 500 with a large body gives "did not
  // upload (500 ...)".
  if (code != CURLE_OK && !(answer.too_big && status != 0)) {
    std::string text = error[0] ? error : curl_easy_strerror(code);
    return {false, text};
  }
  if (status < 200 || status > 299)
    return {false, "The screenshot did not upload (" + status_text(status) + ")"};
  if (answer.too_big) return {false, "The answer of the picture service is over 64 KiB."};
  auto body = parse_strict(answer.body);
  if (!body)
    return {false, "The answer of the picture service could not be read: " + body.error.text};
  auto found = body->is_object() ? body->find("url") : body->end();
  if (found == body->end() || !found->is_string())
    return {false, "The answer of the picture service has no text url."};
  return {true, found->get<std::string>()};
}

}  // namespace

UploadResult upload_report_image(std::string_view png_base64, const std::string& site_base_url,
                                 const UploadOptions& options) {
  while (png_base64.starts_with(kDataUrlPrefix)) png_base64.remove_prefix(kDataUrlPrefix.size());
  std::string error;
  std::optional<Bytes> picture = decode_base64(png_base64, &error);
  if (!picture) return {false, error};
  if (picture->size() > kReportLimitBytes) return {false, "The screenshot is too big"};
  return post_picture(*picture, site_base_url + "/api/report-image", options.deadline_ms);
}

void upload_report_image_command(App& app, const Call& call, const Reply& reply) {
  std::optional<std::string> png = arg_string(call, "pngBase64", reply);
  if (!png) return;
  UploadResult result = upload_report_image(*png, app.context.settings.site_base_url);
  if (result.ok)
    reply.resolve(result.text);
  else
    reply.reject(result.text);
}

}  // namespace kelvara::reports
