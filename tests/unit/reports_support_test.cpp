/*
 * Tests the report support helpers. clean_error_text trims, scrubs and cuts error texts;
 * decode_base64 reports strict errors; status_text adds reason phrases; and upload_report_image
 * sends a decoded screenshot. Uploads go to SiteStandIn, a loopback server that records each
 * request line, content type and body size, then replies with a raw canned response or stalls
 * until it is destroyed. Each upload test starts a server, passes its base URL, and then checks
 * both the result and the recorded requests. The clean_error and upload_report_image commands are
 * also exercised through TestApp.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reports/support.h"
#include "tests/unit/test_support.h"

namespace kelvara::reports {
namespace {

// A loopback stand-in for the product site: answers every request with one
// canned answer (or never, when stalled) and logs what arrived.
class SiteStandIn {
 public:
  // content_type drops the single space after the colon, and body_size counts body bytes without
  // keeping them.
  struct Request {
    std::string line, content_type;
    std::size_t body_size = 0;
  };

  // Binding port 0 lets the kernel choose a port, which is read back before the serving thread
  // starts.
  explicit SiteStandIn(std::string answer, bool stall = false)
      : answer_(std::move(answer)), stall_(stall) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // serve notices stop_ within one 20-slice poll wait, and a stalled handler notices it within its
  // sleep, so the join ends promptly.
  ~SiteStandIn() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Polls in slices of 20 until the descriptor is readable or stop_ is set, so no blocking read
  // can hold up the destructor.
  bool wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_)
      if (poll(&p, 1, 20) > 0) return true;
    return false;
  }
  void serve() {
    while (wait_readable(listener_)) {
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      handle(client);
      close(client);
    }
  }
  void handle(int client) {
    std::string data;
    char buffer[65536];
    std::size_t header_end = std::string::npos;
    while (header_end == std::string::npos) {
      if (!wait_readable(client)) return;
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) return;
      data.append(buffer, n);
      header_end = data.find("\r\n\r\n");
    }
    Request request;
    request.line = data.substr(0, data.find("\r\n"));
    const std::string head = data.substr(0, header_end);
    std::size_t length = 0;
    for (std::size_t at = 0; at < head.size();) {
      std::size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      std::string header = head.substr(at, end - at);
      // Header names are matched with exact case at the start of the line; stoul skips the space
      // after the colon.
      if (header.rfind("Content-Length:", 0) == 0) length = std::stoul(header.substr(15));
      if (header.rfind("Content-Type:", 0) == 0) request.content_type = header.substr(14);
      at = end + 2;
    }
    // Counts body bytes that arrived with the headers. For example, 150 bytes read with header_end
    // at 100 means 46 body bytes so far.
    std::size_t body = data.size() - header_end - 4;
    while (body < length) {
      if (!wait_readable(client)) return;
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) return;
      body += n;
    }
    request.body_size = body;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    // The request is recorded first, then the connection is held open with no reply until
    // shutdown, so the client's deadline must expire.
    if (stall_) {
      while (!stop_) usleep(10000);
      return;
    }
    // Loops over partial sends. MSG_NOSIGNAL keeps a client that has already closed from raising
    // SIGPIPE.
    for (std::size_t sent = 0; sent < answer_.size();) {
      ssize_t n = send(client, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += n;
    }
  }

  std::string answer_;
  bool stall_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

// Each extra header must end in CRLF; the blank line and body follow.
std::string http(const std::string& status, const std::string& body,
                 const std::string& extra = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// Standard alphabet with "=" padding. For example, "AB" gives v = 0x414200, whose 6-bit groups 16,
// 20, 8 yield "QUI" plus one "=".
std::string base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                 (unsigned char)bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
  }
  if (bytes.size() - i == 1) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Deadline used where a stalled server must time out quickly; the at-limit upload passes 10000
// instead.
const UploadOptions kShortDeadline{500};

TEST(SupportCleanError, Table) {
  // HOME is saved and restored afterwards so the fixed value does not leak into other tests.
  const char* old = getenv("HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("HOME", "/home/ann", 1);
  const std::string tail(2000, 'x');
  const std::string path = "/home/ann/some/rather/long/folder/name/report.pdf";
  struct Row {
    std::string text, path, expected;
  };
  // Whitespace, including U+00A0, is trimmed, and text that is only whitespace becomes empty. The
  // result keeps at most 500 characters after scrubbing: "<path> " takes 7, leaving 493 of the
  // tail. A bare file name with no given path is kept.
  const Row rows[] = {
      {" \t\u00a0\n", "/a/b.pdf", ""},
      {"  failed /d/b.pdf here \n", "/d/b.pdf", "failed <path> here"},
      {"failed b.pdf", "", "failed b.pdf"},
      {tail, "", tail.substr(0, 500)},
      {path + " " + tail, path, "<path> " + tail.substr(0, 493)},
      // No document path: every path in the text still goes whole.
      {"Could not read /home/ann/Secret Plans/tax return.pdf", "", "Could not read <path>"},
      {"Could not read /srv/Secret Plans/tax return.pdf", "", "Could not read <path>"},
      {"load %2Fsrv%2FSecret%20Plans%2Ftax%20return.pdf", "", "load <path>"},
      {"saved ~/taxes.pdf", "", "saved <path>"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(clean_error_text(row.text, row.path), row.expected) << row.text.substr(0, 40);
  if (saved)
    setenv("HOME", saved->c_str(), 1);
  else
    unsetenv("HOME");
}

// The command needs both text and path and returns the cleaned text as a JSON string.
TEST(SupportCleanError, Command) {
  test::TestApp t;
  EXPECT_EQ(t.call("clean_error", Json{{"text", " at /x/a.txt "}, {"path", "/x/a.txt"}}),
            (test::Answer{true, R"("at <path>")"}));
  EXPECT_EQ(t.call("clean_error", Json{{"text", "x"}}),
            (test::Answer{false, "Command clean_error needs the argument path."}));
}

// Decoding is strict: unpadded input and a length that is not a multiple of four are refused.
// Unused bits left set in the last symbol are also refused, as is padding in the middle. Errors
// give the symbol's byte value and offset through the out parameter, and the result is then empty.
TEST(SupportBase64, Table) {
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QQ", "!Invalid padding"},
      {"QUI", "!Invalid padding"},
      {"QUJDQ", "!Invalid input length"},
      {"QR==", "!Invalid last symbol 82, offset 1."},
      {"Q===", "!Invalid symbol 61, offset 1."},
      {"A*==", "!Invalid symbol 42, offset 1."},
      {"QQQ-", "!Invalid symbol 45, offset 3."},
      {"QQ==QQ==", "!Invalid symbol 61, offset 2."},
  };
  for (const auto& [text, expected] : rows) {
    std::string error;
    std::optional<Bytes> decoded = decode_base64(text, &error);
    const std::string got = decoded ? std::string(decoded->begin(), decoded->end()) : "!" + error;
    EXPECT_EQ(got, expected) << text;
  }
}

// Unknown codes keep the number but get a fixed unknown-status phrase.
TEST(SupportStatus, ReasonPhrases) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(302), "302 Found");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

TEST(SupportUpload, AnswersOfTheSite) {
  struct Row {
    std::string answer;
    UploadResult expected;
  };
  const std::string ok_body = R"({"url":"https://x.example/p.png","id":3})";
  // Both 200 and 201 with a url field succeed and return that url. Other statuses report the
  // status line, even with a 1 MiB body or a redirect Location.
  const Row rows[] = {
      {http("200 OK", ok_body), {true, "https://x.example/p.png"}},
      {http("201 Created", ok_body), {true, "https://x.example/p.png"}},
      {http("500 Internal Server Error", "no"),
       {false, "The screenshot did not upload (500 Internal Server Error)"}},
      {http("404 Not Found", ""), {false, "The screenshot did not upload (404 Not Found)"}},
      {http("599 Whatever", ""),
       {false, "The screenshot did not upload (599 <unknown status code>)"}},
      {http("302 Found", "", "Location: /elsewhere\r\n"),
       {false, "The screenshot did not upload (302 Found)"}},
      {http("500 Internal Server Error", std::string(1 << 20, 'x')),
       {false, "The screenshot did not upload (500 Internal Server Error)"}},
  };
  for (const Row& row : rows) {
    SiteStandIn site(row.answer);
    const UploadResult result =
        upload_report_image("data:image/png;base64,QUJD", site.base_url(), kShortDeadline);
    EXPECT_EQ(result.ok, row.expected.ok) << row.answer.substr(0, 30) << result.text;
    EXPECT_EQ(result.text, row.expected.text) << row.answer.substr(0, 30);
    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 1u) << row.answer.substr(0, 30);  // no redirect followed
    EXPECT_EQ(requests[0].line, "POST /api/report-image HTTP/1.1");
    EXPECT_EQ(requests[0].content_type, "image/png");
    // The data URL prefix is stripped, and "QUJD" decodes to 3 bytes.
    EXPECT_EQ(requests[0].body_size, 3u);
  }
}

TEST(SupportUpload, BadAnswersAndTransportFailuresReject) {
  // A 200 is still refused when the body is not JSON, has no string url, is an array, or is 1 MiB
  // of spaces.
  const std::string bad[] = {
      http("200 OK", "not json"),
      http("200 OK", R"({"url":5})"),
      http("200 OK", "[]"),
      http("200 OK", std::string(1 << 20, ' ')),
  };
  for (const std::string& answer : bad) {
    SiteStandIn site(answer);
    const UploadResult result = upload_report_image("QUJD", site.base_url(), kShortDeadline);
    EXPECT_FALSE(result.ok) << answer.substr(0, 30);
    EXPECT_FALSE(result.text.empty());
  }
  // The stalled server records the request but never answers, so the deadline produces a "timed
  // out" message.
  SiteStandIn stalled("", true);
  const UploadResult late = upload_report_image("QUJD", stalled.base_url(), kShortDeadline);
  EXPECT_FALSE(late.ok);
  EXPECT_NE(late.text.find("timed out"), std::string::npos) << late.text;
}

TEST(SupportUpload, SizeLimitAndDecodingComeBeforeTheNetwork) {
  SiteStandIn site(http("200 OK", R"({"url":"u"})"));
  const std::string limit(kReportLimitBytes, '\x89');
  // A prefix given twice is still accepted, and exactly kReportLimitBytes reaches the server.
  const UploadResult at_limit =
      upload_report_image("data:image/png;base64,data:image/png;base64," + base64(limit),
                          site.base_url(), UploadOptions{10000});
  EXPECT_EQ(at_limit.text, "u");
  ASSERT_EQ(site.requests().size(), 1u);
  EXPECT_EQ(site.requests()[0].body_size, kReportLimitBytes);

  // One byte over the limit, or a JPEG prefix that is left unstripped so its ":" fails decoding at
  // offset 4, is refused before any request. The server therefore still shows one.
  const UploadResult over =
      upload_report_image(base64(limit + "x"), site.base_url(), kShortDeadline);
  EXPECT_EQ(over.text, "The screenshot is too big");
  const UploadResult jpeg =
      upload_report_image("data:image/jpeg;base64,QUJD", site.base_url(), kShortDeadline);
  EXPECT_EQ(jpeg.text, "Invalid symbol 58, offset 4.");
  EXPECT_EQ(site.requests().size(), 1u);
}

TEST(SupportUpload, Command) {
  SiteStandIn site(http("201 Created", R"({"url":"u"})"));
  test::TestApp t;
  // The command takes its upload address from the context's site_base_url setting.
  t.context.settings.site_base_url = site.base_url();
  EXPECT_EQ(t.call("upload_report_image", Json{{"pngBase64", "QUJD"}}),
            (test::Answer{true, R"("u")"}));
  EXPECT_EQ(t.call("upload_report_image", Json{{"pngBase64", "Q"}}),
            (test::Answer{false, "Invalid input length"}));
}

}  // namespace
}  // namespace kelvara::reports
