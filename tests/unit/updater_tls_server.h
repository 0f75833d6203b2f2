// An HTTPS stand-in on 127.0.0.1 for the updater's tests: a SoupServer with
// a certificate made by openssl at start, its loop on a thread of its own.
// Routes answer from a table the test fills; a raw route writes the answer
// itself on the connection (short bodies, chunks, stalls).
#pragma once
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvara::test {

class TlsServer {
 public:
  // handle checks raw first, then location, then status and body, so raw wins when several are
  // set.
  struct Route {
    int status = 200;
    std::string body;
    std::string location;                     // set: a redirect
    std::function<void(GOutputStream*)> raw;  // set: writes the whole answer

    static Route answer(std::string body, int status = 200) {
      Route r;
      r.status = status;
      r.body = std::move(body);
      return r;
    }
    // status stays 200 but is unused: handle answers 302 with this Location.
    static Route redirect(std::string location) {
      Route r;
      r.location = std::move(location);
      return r;
    }
    static Route writes(std::function<void(GOutputStream*)> raw) {
      Route r;
      r.raw = std::move(raw);
      return r;
    }
  };

  // `folder` receives cert.pem and key.pem. ok() is false when openssl or
  // TLS support is missing.
  explicit TlsServer(const std::string& folder) : cert_(folder + "/cert.pem") {
    const std::string key = folder + "/key.pem";
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -days 1 -keyout " +
        key + " -out " + cert_ + " >/dev/null 2>&1";
    // An early return leaves port_ 0 and no thread, so ok() is false and the destructor returns at
    // once.
    if (std::system(cmd.c_str()) != 0) return;
    GError* error = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_files(cert_.c_str(), key.c_str(), &error);
    if (!certificate) {
      g_clear_error(&error);
      return;
    }
    // A context of its own, so the server's sources run on this thread's loop and not on the
    // caller's default context.
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // These live on the constructor's stack; the constructor blocks until ready, so the thread's
    // uses of them end before they go.
    std::mutex mutex;
    std::condition_variable cv;
    bool ready = false;
    // The certificate is captured by value; the thread drops its reference once the server holds
    // the certificate.
    thread_ = std::thread([&, certificate] {
      // Becoming this thread's default context makes soup_server_new and listen attach their
      // sources to context_.
      g_main_context_push_thread_default(context_);
      server_ = soup_server_new("tls-certificate", certificate, nullptr);
      g_object_unref(certificate);
      soup_server_add_handler(server_, nullptr, handle, this, nullptr);
      GError* listen_error = nullptr;
      // Port 0 lets the system choose a free port, read back from the server's first URI.
      if (soup_server_listen_local(
              server_, 0,
              SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
              &listen_error)) {
        GSList* uris = soup_server_get_uris(server_);
        if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      }
      g_clear_error(&listen_error);
      {
        std::lock_guard lock(mutex);
        ready = true;
        cv.notify_all();
      }
      // The loop runs only when listening succeeded; otherwise the thread goes straight to
      // cleanup.
      if (port_ > 0) g_main_loop_run(loop_);
      soup_server_disconnect(server_);
      g_object_unref(server_);
      g_main_context_pop_thread_default(context_);
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return ready; });
  }

  // quit stops the loop from outside; join waits until the server is disconnected and freed on its
  // own thread before the loop and context are released.
  ~TlsServer() {
    if (!thread_.joinable()) return;
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  bool ok() const { return port_ > 0; }
  // No trailing slash; route paths start with "/".
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // The self-signed certificate also serves as the client's CA file.
  const std::string& ca_file() const { return cert_; }

  // Replaces any earlier route for the path, and may be called while the server runs.
  void set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
  }
  // A copy, so later requests do not change what the caller holds.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void clear_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

 private:
  // Runs on the server thread; every path is recorded, including the ones answered 404.
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer self) {
    auto* server = static_cast<TlsServer*>(self);
    // The route is copied out under the lock, so a raw writer runs without holding mutex_ and
    // set() can run meanwhile.
    Route route;
    {
      std::lock_guard lock(server->mutex_);
      server->requests_.push_back(path);
      auto it = server->routes_.find(path);
      if (it == server->routes_.end()) {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
      }
      route = it->second;
    }
    if (route.raw) {
      // The connection is the test's: nothing of libsoup's answer goes out.
      GIOStream* stream = soup_server_message_steal_connection(msg);
      route.raw(g_io_stream_get_output_stream(stream));
      // Closing right after the writer ends the connection, so the client sees end of stream just
      // after what raw wrote.
      g_io_stream_close(stream, nullptr, nullptr);
      g_object_unref(stream);
      return;
    }
    if (!route.location.empty()) {
      soup_server_message_set_redirect(msg, 302, route.location.c_str());
      return;
    }
    soup_server_message_set_status(msg, route.status, nullptr);
    // SOUP_MEMORY_COPY copies the body, since route is a local that ends when handle returns.
    soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY,
                                     route.body.data(), route.body.size());
  }

  std::string cert_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::thread thread_;
  // Guards routes_ and requests_, shared by the test thread and the server thread.
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::string> requests_;
};

// Writes all of `bytes`; false when the client went away.
inline bool put(GOutputStream* out, const std::string& bytes) {
  // write_all loops until every byte is written or an error occurs; the error is discarded and
  // only the result is kept.
  return g_output_stream_write_all(out, bytes.data(), bytes.size(), nullptr, nullptr, nullptr);
}

}  // namespace kelvara::test
