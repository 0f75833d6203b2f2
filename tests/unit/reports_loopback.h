// A tiny HTTP stand-in on 127.0.0.1 for the report tests: one thread, one
// connection at a time, every request recorded.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvara::test {

// One parsed request. Header names are lower-cased, and a repeated header overwrites the earlier
// value.
struct HttpRequest {
  std::string method, path, body;
  std::map<std::string, std::string> headers;  // names lower-cased
};

// A single server thread accepts one connection at a time, answers every request with the same
// head and body, closes the connection, and appends each request to a list read under a mutex.
class LoopbackServer {
 public:
  // `answer_head` is the status line and headers after "HTTP/1.1 ".
  explicit LoopbackServer(std::string answer_head = "200 OK",
                          std::string answer_body = R"({"status":1})")
      : head_(std::move(answer_head)), body_(std::move(answer_body)) {
    // The address is zero-initialised, so port 0 is bound and the kernel picks a free port, which
    // getsockname then reads back into port_.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::pipe(stop_);
    // The thread starts only after fd_, port_ and the stop pipe are set, since serve reads all
    // three.
    thread_ = std::thread([this] { serve(); });
  }
  // Writing to the stop pipe wakes poll in serve, which then returns. The join happens before the
  // descriptors are closed, so the thread never polls a closed descriptor.
  ~LoopbackServer() {
    ::write(stop_[1], "x", 1);
    thread_.join();
    ::close(fd_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy made under the lock, so the caller gets a snapshot while the server thread may
  // still append.
  std::vector<HttpRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Runs on the server thread before the answer goes out.
  std::function<void(const HttpRequest&)> on_request;

 private:
  // poll waits with no timeout on both the listener and the stop pipe. The stop check comes first,
  // so once the byte is written a pending connection is not accepted.
  void serve() {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      ::poll(fds, 2, -1);
      if (fds[1].revents) return;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }
  // Reads until the headers are complete and the body length is reached. The header block is
  // parsed once, when the blank line first appears. If the peer closes early, nothing is recorded
  // and no answer is sent.
  void handle(int client) {
    std::string data;
    char buffer[8192];
    std::size_t header_end = std::string::npos, length = 0;
    for (;;) {
      // For example, with header_end at 100 and a Content-Length of 20, reading stops once 124
      // bytes have arrived.
      if (header_end != std::string::npos && data.size() >= header_end + 4 + length) break;
      ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) return;
      data.append(buffer, static_cast<std::size_t>(n));
      if (header_end == std::string::npos &&
          (header_end = data.find("\r\n\r\n")) != std::string::npos) {
        std::size_t at = data.find("\r\n");
        HttpRequest request;
        std::string line = data.substr(0, at);
        request.method = line.substr(0, line.find(' '));
        // The path is the text between the first and last space, so "POST /x HTTP/1.1" gives "/x".
        request.path = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        // at points at the CRLF before each header line. The last header ends at header_end, whose
        // CRLF ends the loop.
        while (at < header_end) {
          std::size_t next = data.find("\r\n", at + 2);
          std::string h = data.substr(at + 2, next - at - 2);
          std::size_t colon = h.find(':');
          std::string name = h.substr(0, colon);
          for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          request.headers[name] = h.substr(h.find_first_not_of(' ', colon + 1));
          at = next;
        }
        // Without Content-Length, length stays 0 and the body is empty.
        if (request.headers.count("content-length"))
          length = std::stoul(request.headers["content-length"]);
        pending_ = request;
      }
    }
    // Exactly length bytes after the blank line form the body; any extra bytes read are dropped.
    pending_.body = data.substr(header_end + 4, length);
    // The hook runs before the request is recorded and before the answer is sent, so it can delay
    // the reply.
    if (on_request) on_request(pending_);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(pending_);
    }
    // Every answer closes the connection and declares a JSON type, whatever head_ says.
    std::string answer =
        "HTTP/1.1 " + head_ +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
        "\r\nConnection: close\r\n\r\n" + body_;
    ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
  }

  std::string head_, body_;
  int fd_ = -1, stop_[2] = {-1, -1};
  unsigned short port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  HttpRequest pending_;
};

}  // namespace kelvara::test
