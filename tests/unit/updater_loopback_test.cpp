// The updater's whole path over loopback TLS: the feed, the download, the
// signature and the replacement of a bundle file in a temporary folder.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "updater/updater.h"
#include "updater_test_support.h"
#include "updater_tls_server.h"

namespace kelvara::updater {
namespace {

namespace fs = std::filesystem;
using test::put;
using test::read_file;
using test::TlsServer;

// 3 * 1024 * 1024 = 3,145,728 random bytes, filled once per suite.
constexpr std::size_t kPayloadSize = 3 * 1024 * 1024;
// What the target holds before each test. expect_untouched compares the target against it.
const std::string kOldBytes = "#!/bin/sh\necho old\n";

// The text that each signature is made over. A signature whose text names 0.2.0 is refused for an
// offer of 0.2.2.
std::string comment_for(const std::string& version) {
  return "kelvara " + version + " " + platform_key();
}

// Collects the install hooks under one mutex. The condition variable wakes a waiting thread each
// time progress arrives.
struct Events {
  std::mutex mutex;
  std::condition_variable cv;
  int started = 0, finished = 0;
  std::optional<std::uint64_t> length;
  std::uint64_t received = 0;

  // The lambdas capture `this`, so the Events object must outlive the install it is passed to.
  InstallEvents hooks() {
    return {.started =
                [this](std::optional<std::uint64_t> n) {
                  std::lock_guard lock(mutex);
                  ++started;
                  // n is nullopt when the download declares no length, as the chunked test shows.
                  length = n;
                },
            .progress =
                [this](std::size_t n) {
                  std::lock_guard lock(mutex);
                  received += n;
                  // Used by the stalled test to learn that bytes have started to arrive.
                  cv.notify_all();
                },
            .finished =
                [this] {
                  std::lock_guard lock(mutex);
                  ++finished;
                }};
  }
};

class UpdaterLoopback : public ::testing::Test {
 protected:
  // One temporary folder, TLS server, signing key and payload serve the whole suite. They are held
  // as static pointers and freed in TearDownTestSuite.
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/kelvara-updater-XXXXXX";
    // mkdtemp replaces the XXXXXX in the template in place and returns the created folder's path.
    suite_dir_ = new std::string(mkdtemp(tmpl));
    ::chmod(suite_dir_->c_str(), 0755);  // the 0555 case runs as another user
    server_ = new TlsServer(*suite_dir_);
    ::chmod(server_->ca_file().c_str(), 0644);
    key_ = new test::SigningKey(test::SigningKey::make());
    payload_ = new std::string(kPayloadSize, '\0');
    // Fills the payload with random bytes using libsodium.
    randombytes_buf(payload_->data(), payload_->size());
  }
  // The server is deleted before its folder is removed.
  static void TearDownTestSuite() {
    delete server_;
    fs::remove_all(*suite_dir_);
    delete suite_dir_;
    delete key_;
    delete payload_;
  }

  void SetUp() override {
    // Every test in the suite is skipped when the loopback server failed to start.
    if (!server_->ok()) GTEST_SKIP() << "no openssl or no TLS support for the stand-in";
    // Each test gets its own subfolder, named after the test, under the suite folder.
    dir_ = fs::path(*suite_dir_) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    ::chmod(dir_.c_str(), 0755);
    target_ = dir_ / "Kelvara.AppImage";
    // The target starts as kOldBytes with mode 0755. The install test checks that this mode
    // survives the replacement.
    std::ofstream(target_, std::ios::binary) << kOldBytes;
    ::chmod(target_.c_str(), 0755);
    server_->clear_requests();
    // Clearing the request log here means requested() sees only the current test's requests.
    server_->set("/payload", TlsServer::Route::answer(*payload_));
  }

  // Points at the loopback feed, trusts the server's CA file and claims 0.2.1, so 0.2.2 counts as
  // newer.
  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.endpoint = server_->base() + "/latest.json";
    s.pubkey = key_->setting();
    s.current_version = "0.2.1";
    s.target = target_.string();
    s.ca_file = server_->ca_file();
    s.check_deadline_ms = 10000;
    return s;
  }

  // Builds a feed with a single platform entry, keyed by platform_key(), that holds the URL and
  // the signature.
  static std::string feed(const std::string& version, const std::string& url,
                          const std::string& signature) {
    Json entry = {{"url", url}, {"signature", signature}};
    return Json{{"version", version},
                {"notes", "Faster PDFs"},
                {"pub_date", "2025-05-01T12:00:00Z"},
                {"platforms", {{platform_key(), entry}}}}
        .dump();
  }

  // Builds an offer directly, so install_update can be tested without a check step.
  Offer offer(const std::string& path, const std::string& signature,
              const std::string& version = "0.2.2") const {
    Offer o;
    o.version = version;
    o.url = server_->base() + path;
    o.signature = signature;
    return o;
  }

  // Signs the payload with the text for 0.2.2, which matches offer()'s default version.
  std::string good_signature() const { return key_->sign(*payload_, comment_for("0.2.2")); }

  // The target as it was, and no temporary file beside it.
  void expect_untouched(const std::string& why) {
    EXPECT_EQ(read_file(target_), kOldBytes) << why;
    expect_no_temporary(why);
  }
  // Any file whose name contains ".update-" counts as a temporary file left behind.
  void expect_no_temporary(const std::string& why) {
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos)
          << why << ": " << entry.path();
  }
  bool requested(const std::string& path) {
    for (const std::string& p : server_->requests())
      if (p == path) return true;
    return false;
  }

  static std::string* suite_dir_;
  static TlsServer* server_;
  static test::SigningKey* key_;
  static std::string* payload_;
  fs::path dir_, target_;
  // Passed to every install. Setting it to true is how the stalled test ends a download.
  std::atomic<bool> stop_{false};
};

std::string* UpdaterLoopback::suite_dir_ = nullptr;
TlsServer* UpdaterLoopback::server_ = nullptr;
test::SigningKey* UpdaterLoopback::key_ = nullptr;
std::string* UpdaterLoopback::payload_ = nullptr;

// Covers the full path: check the feed, read the offer, install it, then verify the bytes, the
// hook counts, the file mode and that no temporary file remains.
TEST_F(UpdaterLoopback, OfferedUpdateInstalls) {
  server_->set("/latest.json", TlsServer::Route::answer(
                                   feed("0.2.2", server_->base() + "/payload", good_signature())));
  auto found = check_for_update(settings());
  ASSERT_TRUE(found) << found.error;
  ASSERT_TRUE(*found);
  const Offer& offered = **found;
  EXPECT_EQ(offered.version, "0.2.2");
  EXPECT_EQ(offered.body, "Faster PDFs");
  EXPECT_EQ(offered.date, "2025-05-01T12:00:00Z");
  // raw keeps the parsed feed, so the platform URL can be read back from it.
  EXPECT_EQ(offered.raw["platforms"][platform_key()]["url"], server_->base() + "/payload");

  Events events;
  auto done = install_update(settings(), offered, events.hooks(), stop_);
  ASSERT_TRUE(done) << done.error;
  EXPECT_EQ(events.started, 1);
  // started reports the declared length, and the progress hooks add up to the full payload.
  EXPECT_EQ(events.length, std::optional<std::uint64_t>(kPayloadSize));
  EXPECT_EQ(events.received, kPayloadSize);
  EXPECT_EQ(events.finished, 1);
  EXPECT_TRUE(read_file(target_) == *payload_);
  struct stat st;
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  expect_no_temporary("installed");
}

// Each row serves one feed and expects an offer, no offer, or an error starting with the given
// prefix.
TEST_F(UpdaterLoopback, CheckAnswers) {
  const std::string url = server_->base() + "/payload", sig = good_signature();
  struct Row {
    const char* name;
    TlsServer::Route feed;
    bool offered;
    std::string error;  // a prefix; empty: no failure
  };
  // Moves the platform entry under another key, so this platform has no entry. The expected result
  // is no offer and no error.
  Json no_entry = Json::parse(feed("0.2.2", url, sig));
  no_entry["platforms"] = {{"linux-mips-appimage", no_entry["platforms"][platform_key()]}};
  // An equal version, an older version and a prerelease of the current version give no offer.
  // 0.3.0-beta is newer than 0.2.1, so it is offered.
  const Row rows[] = {
      {"0.2.1", TlsServer::Route::answer(feed("0.2.1", url, sig)), false, ""},
      {"0.2.0", TlsServer::Route::answer(feed("0.2.0", url, sig)), false, ""},
      {"0.2.1-rc.1", TlsServer::Route::answer(feed("0.2.1-rc.1", url, sig)), false, ""},
      {"no platform entry", TlsServer::Route::answer(no_entry.dump()), false, ""},
      {"0.3.0-beta", TlsServer::Route::answer(feed("0.3.0-beta", url, sig)), true, ""},
      {"feed 500", TlsServer::Route::answer("{}", 500), false,
       "latest.json answered 500 Internal Server Error"},
      {"not JSON", TlsServer::Route::answer("<html>"), false, "The update feed can't be read: "},
      {"version twice",
       TlsServer::Route::answer(R"({"version":"0.2.2","version":"0.2.3","platforms":{}})"), false,
       "The update feed can't be read: the field version is given twice"},
      {"no version", TlsServer::Route::answer(R"({"platforms":{}})"), false,
       "The update feed can't be read: "},
      {"no signature",
       TlsServer::Route::answer(R"({"version":"0.2.2","platforms":{")" + platform_key() +
                                R"(":{"url":"https://127.0.0.1/x"}}})"),
       false, "The update feed can't be read: "},
      {"http payload address",
       TlsServer::Route::answer(feed("0.2.2", "http://example.com/K.AppImage", sig)), false,
       "The update feed names an address that isn't https."},
      {"302 to http", TlsServer::Route::redirect("http://127.0.0.1:9/latest.json"), false,
       "Protocol \"http\" not supported or disabled in libcurl"},
  };
  for (const Row& row : rows) {
    server_->set("/latest.json", row.feed);
    auto found = check_for_update(settings());
    // An error row only requires the message to start with the row's prefix.
    if (!row.error.empty()) {
      EXPECT_FALSE(found) << row.name;
      EXPECT_TRUE(found.error.starts_with(row.error)) << row.name << ": " << found.error;
      continue;
    }
    ASSERT_TRUE(found) << row.name << ": " << found.error;
    // A successful result holds an optional offer, and has_value tells whether an update was
    // offered.
    EXPECT_EQ(found->has_value(), row.offered) << row.name;
  }

  UpdaterSettings closed = settings();
  // Port 9 on loopback is expected to refuse the connection, giving a non-empty error.
  closed.endpoint = "https://127.0.0.1:9/latest.json";
  auto refused = check_for_update(closed);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.error.empty());
}

// An empty target, endpoint or public key makes both calls fail with a fixed sentence. The server
// log then shows that neither call sent a request.
TEST_F(UpdaterLoopback, RefusedAtOnceWithoutARequest) {
  server_->set("/latest.json", TlsServer::Route::answer(
                                   feed("0.2.2", server_->base() + "/payload", good_signature())));
  UpdaterSettings not_bundle = settings(), no_host = settings(), no_key = settings();
  not_bundle.target.clear();
  no_host.endpoint.clear();
  no_key.pubkey.clear();
  const std::pair<UpdaterSettings, const char*> rows[] = {
      {not_bundle, kInstallTheWayYouInstalled}, {no_host, kNoFeed}, {no_key, kNoFeed}};
  for (const auto& [given, sentence] : rows) {
    EXPECT_EQ(check_for_update(given).error, sentence);
    EXPECT_EQ(install_update(given, offer("/payload", good_signature()), {}, stop_).error,
              sentence);
  }
  EXPECT_TRUE(server_->requests().empty());
  expect_untouched("refused");
}

TEST_F(UpdaterLoopback, FailedInstallsLeaveTheTarget) {
  std::string tampered = *payload_;
  // Flipping bit 0x20 of the middle byte leaves the length unchanged but breaks the signature
  // check.
  tampered[kPayloadSize / 2] ^= 0x20;
  const test::SigningKey other = test::SigningKey::make();
  const std::string half = payload_->substr(0, 64 * 1024);
  server_->set("/tampered", TlsServer::Route::answer(tampered));
  // Declares half.size() + 990 bytes, sends only half and then closes. That leaves exactly 990
  // bytes short, which matches the "truncated" error.
  server_->set("/truncated", TlsServer::Route::writes([half](GOutputStream* out) {
                 put(out,
                     "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(half.size() + 990) +
                         "\r\nConnection: close\r\n\r\n" + half);
               }));
  server_->set("/to-http", TlsServer::Route::redirect("http://127.0.0.1:9/payload"));
  struct Row {
    const char* name;
    Offer offer;
    std::uint64_t cap;
    std::string error;  // a prefix
  };
  const std::uint64_t gib = std::uint64_t{1} << 30;
  // Each failure must leave the target as it was. For the cap row, a 1 MiB cap is below the
  // declared 3 MiB length.
  const Row rows[] = {
      {"tampered payload", offer("/tampered", good_signature()), gib,
       "The update's signature does not match."},
      {"another key", offer("/payload", other.sign(*payload_, comment_for("0.2.2"))), gib,
       "The update was signed with another key."},
      {"comment for 0.2.0", offer("/payload", key_->sign(*payload_, comment_for("0.2.0"))), gib,
       "The update's signature is for another version."},
      {"truncated", offer("/truncated", good_signature()), gib, "transfer closed with 990 bytes"},
      {"404", offer("/missing", good_signature()), gib, "The download answered 404 Not Found"},
      {"declared length over the cap", offer("/payload", good_signature()), 1024 * 1024,
       "The update is bigger than 1 MiB."},
      {"302 to http", offer("/to-http", good_signature()), gib,
       "Protocol \"http\" not supported or disabled in libcurl"},
  };
  for (const Row& row : rows) {
    UpdaterSettings given = settings();
    given.cap = row.cap;
    Events events;
    auto done = install_update(given, row.offer, events.hooks(), stop_);
    EXPECT_FALSE(done) << row.name;
    EXPECT_TRUE(done.error.starts_with(row.error)) << row.name << ": " << done.error;
    expect_untouched(row.name);
  }
}

// Sends the payload in 100000-byte chunks: 31 full chunks and a last one of 45,728 bytes. Each
// chunk is preceded by its size in lowercase hex, and a zero-size chunk ends the body.
TEST_F(UpdaterLoopback, ChunkedPayloadInstallsWithoutALength) {
  const std::string body = *payload_;
  server_->set("/chunked", TlsServer::Route::writes([body](GOutputStream* out) {
                 std::string answer =
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
                 for (std::size_t at = 0; at < body.size(); at += 100000) {
                   const std::string part = body.substr(at, 100000);
                   char size[32];
                   std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                   answer += size + part + "\r\n";
                 }
                 put(out, answer + "0\r\n\r\n");
               }));
  Events events;
  auto done =
      install_update(settings(), offer("/chunked", good_signature()), events.hooks(), stop_);
  ASSERT_TRUE(done) << done.error;
  EXPECT_EQ(events.started, 1);
  // With chunked encoding there is no Content-Length, so started receives nullopt.
  EXPECT_EQ(events.length, std::nullopt);
  EXPECT_EQ(events.received, kPayloadSize);
  EXPECT_TRUE(read_file(target_) == *payload_);
  expect_no_temporary("chunked");
}

// A download that stalls: a second install is refused while it runs, and
// the stop flag ends it without touching the target.
TEST_F(UpdaterLoopback, StalledDownloadStopsAndRefusesASecond) {
  // Shared ownership keeps the lock, the condition variable and the flag alive for the server's
  // writer, which blocks on them until it is released.
  auto release = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto released = std::make_shared<bool>(false);
  const std::string part = payload_->substr(0, 64 * 1024);
  // Declares the full payload length, sends 64 KiB, then blocks until `released` is set.
  server_->set("/stalled", TlsServer::Route::writes([release, released, part](GOutputStream* out) {
                 put(out, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPayloadSize) +
                              "\r\nConnection: close\r\n\r\n" + part);
                 std::unique_lock lock(release->first);
                 release->second.wait(lock, [&] { return *released; });
               }));
  Events events;
  Result<Done> first;
  bool ended = false;
  // The first install runs on its own thread and publishes its result under events.mutex.
  std::thread running([&] {
    auto result =
        install_update(settings(), offer("/stalled", good_signature()), events.hooks(), stop_);
    std::lock_guard lock(events.mutex);
    first = std::move(result);
    ended = true;
    events.cv.notify_all();
  });
  {
    std::unique_lock lock(events.mutex);
    // Waits for the first progress callback. If the install ended instead, the check below reports
    // its error.
    events.cv.wait(lock, [&] { return events.received > 0 || ended; });
    EXPECT_FALSE(ended) << first.error;
  }
  // A second install started while the first one is still downloading is refused at once.
  EXPECT_EQ(install_update(settings(), offer("/payload", good_signature()), {}, stop_).error,
            kAlreadyInstalling);
  // The stop flag ends the first download. Only after the join is the server's writer released.
  stop_ = true;
  running.join();
  {
    std::lock_guard lock(release->first);
    *released = true;
  }
  release->second.notify_all();
  // The stopped install reports failure, and the finished hook never runs.
  EXPECT_FALSE(first);
  EXPECT_EQ(events.finished, 0);
  expect_untouched("stopped");
}

// Run as another user when root: root may write into a 0555 folder.
TEST_F(UpdaterLoopback, ReadOnlyFolderFailsBeforeTheDownload) {
  // Root can still write into a 0555 folder, so when running as root the updater CLI is started as
  // uid 65534 through setpriv. Without setpriv the test is skipped.
  const bool root = ::geteuid() == 0;
  if (root && std::system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "root without setpriv";
  ::chmod(dir_.c_str(), 0555);
  const UpdaterSettings s = settings();
  // Runs the updater CLI through the shell with the target, payload URL, signature, version,
  // public key and CA file, merging stderr into the captured output.
  std::string cmd = std::string(root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                    KELVARA_UPDATER_CLI + " '" + s.target + "' '" + server_->base() +
                    "/payload' '" + good_signature() + "' 0.2.2 '" + s.pubkey + "' '" + s.ca_file +
                    "' 2>&1";
  FILE* child = ::popen(cmd.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string said;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, child)) said.append(buffer, n);
  ::pclose(child);
  ::chmod(dir_.c_str(), 0755);
  // The CLI must print only the permission error and must never request the payload, which shows
  // that it fails before the download.
  EXPECT_EQ(said, "Permission denied (os error 13)\n");
  EXPECT_FALSE(requested("/payload"));
  expect_untouched("read-only folder");
}

}  // namespace
}  // namespace kelvara::updater
