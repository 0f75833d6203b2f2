/*
 * Tests serve_file, which answers an HTTP-style request for a local file named by a
 * percent-encoded absolute path. A temporary tree is built once for the suite. It holds a
 * 3000000-byte random file, hidden folders, links into and out of them, an SVG, a FIFO and a plain
 * folder. The cases cover byte ranges and the cap on a range answer, multipart answers, refused
 * and missing paths, the Content-Type taken from the name asked for, methods and CORS headers, and
 * a file that shrinks before its body is read. Bodies are streamed through BodyReader.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/serve_file.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

// Percent-encodes every byte except letters, digits and -_.~, slashes included, then puts one
// slash in front; /tmp/a b becomes /%2Ftmp%2Fa%20b.
std::string encode(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : path) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first, then the low one, in capitals: byte 0x2F gives %2F.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Reads in 64 KiB pieces until read returns zero. A negative return fails the expectation and ends
// the loop with what was read so far.
std::string read_all(const HttpAnswer& a) {
  BodyReader reader(a.body);
  std::string out;
  char buffer[65536];
  for (;;) {
    long n = reader.read(buffer, sizeof buffer);
    EXPECT_GE(n, 0);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

class ServeFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/kelvara-files-XXXXXX";
    root_ = mkdtemp(tmpl);
    // A fixed seed makes the bytes the same on every run, and big_ keeps a copy to compare bodies
    // against.
    std::mt19937 random(7);
    big_.resize(3000000);
    for (char& c : big_) c = static_cast<char>(random());
    std::ofstream(root_ + "/big.bin", std::ios::binary) << big_;
    fs::create_directory(root_ + "/.hidden");
    fs::create_directory(root_ + "/folder");
    std::ofstream(root_ + "/.hidden/x.txt") << "secret";
    // into-hidden.txt is a visible name that leads into .hidden, .hidden/to-visible.bin is a
    // hidden name that leads out, and to-hidden is a visible link to the hidden folder.
    fs::create_symlink(root_ + "/.hidden/x.txt", root_ + "/into-hidden.txt");
    fs::create_symlink("../big.bin", root_ + "/.hidden/to-visible.bin");
    fs::create_directory_symlink(".hidden", root_ + "/to-hidden");
    std::ofstream(root_ + "/picture.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    // The link names claim a type their targets lack: x.png and no-extension lead to the SVG, and
    // named.svg leads to the binary file.
    fs::create_symlink("picture.svg", root_ + "/x.png");
    fs::create_symlink("picture.svg", root_ + "/no-extension");
    fs::create_symlink("big.bin", root_ + "/named.svg");
    fs::create_symlink("big.bin", root_ + "/.link.bin");
    fs::create_directory_symlink("folder", root_ + "/.folder-link");
    std::ofstream(root_ + "/folder/plain.txt") << "plain";
    // Opening a FIFO for reading blocks until a writer appears, so this entry tests the refusal of
    // kinds other than regular files.
    ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0600), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Every request goes through encode, so the path the handler sees is the fully escaped form.
  static HttpAnswer get(const std::string& name, std::optional<std::string> range = std::nullopt,
                        std::string method = "GET") {
    FileRequest r;
    r.method = std::move(method);
    r.raw_path = encode(root_ + "/" + name);
    r.range = std::move(range);
    return serve_file(r);
  }

  // Static, so the large file is written once for the whole suite.
  static std::string root_, big_;
};
std::string ServeFile::root_, ServeFile::big_;

TEST_F(ServeFile, Ranges) {
  struct Case {
    std::optional<std::string> range;
    int status;
    std::optional<std::string> content_range;
    std::uint64_t first, length;
  };
  const Case cases[] = {
      {std::nullopt, 200, std::nullopt, 0, 3000000},
      {"bytes=0-9", 206, "bytes 0-9/3000000", 0, 10},
      {"bytes=-10", 206, "bytes 2999990-2999999/3000000", 2999990, 10},
      {"bytes=0-", 206, "bytes 0-1023999/3000000", 0, 1024000},
      {"bytes=2999999-5000000", 206, "bytes 2999999-2999999/3000000", 2999999, 1},
      {"bytes=-5000000", 206, "bytes 0-1023999/3000000", 0, 1024000},
      {"bytes=5000000-", 416, "bytes */3000000", 0, 0},
      {"bytes=3000000-3000001", 416, "bytes */3000000", 0, 0},
      {"bytes=9-0", 200, std::nullopt, 0, 3000000},  // malformed: ignored
      {"items=0-1", 200, std::nullopt, 0, 3000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.value_or("no range"));
    HttpAnswer a = get("big.bin", c.range);
    EXPECT_EQ(a.status, c.status);
    // Looked up in lower case here and in mixed case elsewhere, so the test relies on header
    // lookup matching either case.
    const std::string* range = a.header("content-range");
    EXPECT_EQ(range ? std::optional<std::string>(*range) : std::nullopt, c.content_range);
    EXPECT_EQ(*a.header("Content-Length"), std::to_string(c.length));
    EXPECT_EQ(*a.header("Cache-Control"), "no-store");
    EXPECT_EQ(*a.header("Access-Control-Allow-Origin"), "kelvara://localhost");
    // A 416 answer carries no body, so type, range and body checks are skipped for it.
    if (c.status == 416) continue;
    EXPECT_EQ(*a.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(*a.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(*a.header("Access-Control-Expose-Headers"),
              "Content-Range, Accept-Ranges, Content-Length");
    EXPECT_EQ(a.body_length(), c.length);
    std::string bytes = read_all(a);
    EXPECT_TRUE(bytes == big_.substr(c.first, c.length));
  }
}

TEST_F(ServeFile, WholeRangesWhenTheCapIsLifted) {
  FileRequest r;
  r.method = "GET";
  r.raw_path = encode(root_ + "/big.bin");
  // UINT64_MAX lifts the cap, so an open range runs to the last byte.
  r.max_range_answer = UINT64_MAX;
  for (const char* range : {"bytes=0-", "bytes=1-", "bytes=-3000000"}) {
    SCOPED_TRACE(range);
    r.range = range;
    HttpAnswer a = serve_file(r);
    EXPECT_EQ(a.status, 206);
    // range[6] is the first character after bytes=, so only bytes=1- starts at 1. A suffix of
    // 3000000 covers the whole file from 0.
    std::uint64_t first = range[6] == '1' ? 1 : 0;
    EXPECT_EQ(*a.header("Content-Range"), "bytes " + std::to_string(first) + "-2999999/3000000");
    EXPECT_EQ(*a.header("Content-Length"), std::to_string(3000000 - first));
    EXPECT_TRUE(read_all(a) == big_.substr(first));
  }
}

TEST_F(ServeFile, SeveralRangesAreMultipartWithinTheCap) {
  // Two ranges give a multipart body: each part has its own headers and CRLF framing, and the
  // closing boundary ends with two dashes.
  HttpAnswer a = get("big.bin", "bytes=0-1, 5-6");
  EXPECT_EQ(a.status, 206);
  const std::string& type = *a.header("Content-Type");
  ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u);
  std::string boundary = type.substr(type.find('=') + 1);
  std::string expected =
      "--" + boundary +
      "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 0-1/3000000\r\n\r\n" +
      big_.substr(0, 2) + "\r\n--" + boundary +
      "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 5-6/3000000\r\n\r\n" +
      big_.substr(5, 2) + "\r\n--" + boundary + "--\r\n";
  std::string got = read_all(a);
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(*a.header("Content-Length"), std::to_string(expected.size()));

  // The cap counts all parts together. The first part takes 1000000 bytes, the second is cut at
  // 1023999 to make 1024000 in all, and the third is dropped.
  HttpAnswer capped = get("big.bin", "bytes=0-999999,1000000-1999999,2000000-2000001");
  std::string body = read_all(capped);
  EXPECT_NE(body.find("Content-Range: bytes 1000000-1023999/3000000"), std::string::npos);
  EXPECT_EQ(body.find("2000000-"), std::string::npos);
  // Allows 1000 bytes of part headers and boundaries on top of the capped data.
  EXPECT_LT(body.size(), 1024000u + 1000u);
}

TEST_F(ServeFile, ScopeAndKinds) {
  // Any dot-leading component, or a link leading into a hidden folder, gives 403 whether or not
  // the file exists. FIFOs and folders also give 403. A missing file, or a path that runs through
  // a regular file, gives 404.
  const std::pair<std::string, int> cases[] = {
      {".hidden/x.txt", 403},
      {"into-hidden.txt", 403},
      // A hidden name asked for is refused though the file it leads to is not hidden.
      {".hidden/to-visible.bin", 403},
      {".link.bin", 403},
      {".folder-link/plain.txt", 403},
      {"folder/plain.txt", 200},
      {"folder/./plain.txt", 200},
      {"missing.txt", 404},
      {"big.bin/inside", 404},
      {"fifo", 403},
      {"folder", 403},
      // A hidden path answers alike whether or not it exists.
      {".hidden/missing.txt", 403},
      {".none/x.txt", 403},
      {"to-hidden/x.txt", 403},
      {"to-hidden/missing.txt", 403},
      {"missing-folder/./x.txt/", 404},
  };
  for (const auto& [name, status] : cases) EXPECT_EQ(get(name).status, status) << name;

  FileRequest r;
  r.method = "GET";
  // A .. segment reached through an encoded slash is refused rather than resolved.
  r.raw_path = encode(root_ + "/folder") + "/..%2Fbig.bin";
  EXPECT_EQ(serve_file(r).status, 403);
  // Each is refused: a path that does not start with an encoded slash, an encoded NUL byte, and a
  // malformed escape.
  for (std::string raw : {std::string("/relative%2Fbig.bin"), encode(root_ + "/big.bin") + "%00",
                          encode(root_ + "/big.bin") + "%zz"}) {
    r.raw_path = raw;
    EXPECT_EQ(serve_file(r).status, 403) << raw;
  }
  r.raw_path = "/" + root_ + "/big.bin";  // unencoded slashes decode the same
  EXPECT_EQ(serve_file(r).status, 200);
  r.scope = {root_ + "/folder/**"};
  EXPECT_EQ(serve_file(r).status, 403);
  // Outside the scope a missing file is refused like an existing one.
  r.raw_path = encode(root_ + "/missing.txt");
  EXPECT_EQ(serve_file(r).status, 403);
  // Inside the scope, a missing file is still reported as 404.
  r.raw_path = encode(root_ + "/folder/missing.txt");
  EXPECT_EQ(serve_file(r).status, 404);
  // A device file is refused even when the scope allows every path.
  r.scope = {"**"};
  r.raw_path = encode("/dev/null");
  EXPECT_EQ(serve_file(r).status, 403);
}

// The engine parses what is typed image/svg+xml; the type comes from the name
// asked for, never from where a link leads.
TEST_F(ServeFile, TypedByTheNameAskedFor) {
  const std::pair<std::string, std::string> cases[] = {
      {"picture.svg", "image/svg+xml"},
      {"x.png", "image/png"},
      {"named.svg", "image/svg+xml"},
  };
  for (const auto& [name, type] : cases) {
    HttpAnswer a = get(name);
    ASSERT_EQ(a.status, 200) << name;
    EXPECT_EQ(*a.header("Content-Type"), type) << name;
    // A range answer carries the same type as the whole-file answer.
    EXPECT_EQ(*get(name, "bytes=0-3").header("Content-Type"), type) << name;
  }
  HttpAnswer bare = get("no-extension");
  ASSERT_EQ(bare.status, 200);
  // A link with no extension does not get the SVG type, even though its target is an SVG.
  EXPECT_NE(*bare.header("Content-Type"), "image/svg+xml");
}

// A FIFO's blocked writer wakes the moment anyone opens the FIFO for reading,
// so it shows whether the handler opened it.
TEST_F(ServeFile, ANonRegularFileIsNeverOpened) {
  const std::string fifo = root_ + "/watched-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Set once the writer's open returns, which for a FIFO happens only when some reader opens it.
  std::atomic<bool> writer_opened{false};
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    writer_opened = true;
    if (fd >= 0) ::close(fd);
  });
  // Gives the writer time to reach its blocking open before the handler is asked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer waits in open
  EXPECT_EQ(get("watched-fifo").status, 403);
  EXPECT_EQ(get("watched-fifo", "bytes=0-9", "HEAD").status, 403);
  // A grace period, so an open by the handler would have woken the writer by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(writer_opened.load());
  // O_NONBLOCK keeps this open from waiting; it releases the writer so that join returns.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // lets the writer go
  writer.join();
  if (reader >= 0) ::close(reader);
  EXPECT_TRUE(writer_opened.load());
}

TEST_F(ServeFile, Methods) {
  // POST gives 405. OPTIONS answers a 204 preflight that allows the Range header.
  EXPECT_EQ(get("big.bin", std::nullopt, "POST").status, 405);
  HttpAnswer options = get("big.bin", std::nullopt, "OPTIONS");
  EXPECT_EQ(options.status, 204);
  EXPECT_EQ(*options.header("Access-Control-Allow-Headers"), "Range");
  EXPECT_EQ(*options.header("Access-Control-Allow-Origin"), "kelvara://localhost");

  HttpAnswer head = get("big.bin", "bytes=0-9", "HEAD");
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(*head.header("Content-Length"), "10");
  // HEAD gives the headers of the range answer, with Content-Length 10, but no body.
  EXPECT_TRUE(head.body.empty());

  FileRequest media;
  media.method = "GET";
  media.raw_path = encode(root_ + "/big.bin");
  // With cors off, no Access-Control headers are added and OPTIONS is refused with 405.
  media.cors = false;
  HttpAnswer a = serve_file(media);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.header("Access-Control-Allow-Origin"), nullptr);
  media.method = "OPTIONS";
  EXPECT_EQ(serve_file(media).status, 405);
}

TEST_F(ServeFile, FileThatShrinksEndsTheBodyEarly) {
  std::string path = root_ + "/shrinks.txt";
  // The answer is made while the file has ten bytes, and the file is cut to four before the body
  // is read. The body ends after the four bytes left, without a read error.
  std::ofstream(path) << "0123456789";
  HttpAnswer a = get("shrinks.txt");
  ASSERT_EQ(truncate(path.c_str(), 4), 0);
  EXPECT_EQ(read_all(a), "0123");
}

}  // namespace
}  // namespace kelvara
