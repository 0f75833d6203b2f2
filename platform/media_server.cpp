/*
 * Runs a libsoup HTTP server on the IPv4 loopback, on its own thread and GMainContext. A request
 * must carry the exact Host with the port and the secret token as its first path segment. The rest
 * of the path goes to serve_file on the blocking pool while the message is paused. The answer
 * comes back to the responder's context, where the body is streamed in 256 KiB chunks, each
 * appended once the previous one has been written. start_media_server blocks until the thread
 * reports its port or an error.
 */
#include "platform/media_server.h"

#include <libsoup/soup.h>
#include <pthread.h>

#include <cstring>
#include <future>
#include <memory>
#include <string>

#include "platform/gowned.h"
#include "platform/shell.h"
#include "core/sender_check.h"
#include "core/serve_file.h"

namespace kelvara::platform {

namespace {

constexpr std::size_t kChunk = 256 * 1024;

// The one responder. The responder thread fills it before signalling the start, and the starter
// sets port afterwards.
struct Responder {
  GMainContext* context = nullptr;
  SoupServer* server = nullptr;
  std::string token;
  int port = 0;
  std::string host;  // "127.0.0.1:<port>"
};

// Set by start_media_server; request handlers read it on the responder thread.
Responder* g_responder = nullptr;

// One answer being written: the reader feeds one chunk after another.
struct Sending {
  SoupServerMessage* message;
  BodyReader reader;
  // Set by the finished signal, so a late wrote-chunk does not append to a finished message.
  bool finished = false;
  explicit Sending(SoupServerMessage* m, std::vector<BodySegment> body)
      : message(m), reader(std::move(body)) {}
};

void append_next_chunk(Sending* sending) {
  SoupMessageBody* body = soup_server_message_get_response_body(sending->message);
  // A fresh buffer for each chunk; SOUP_MEMORY_COPY copies what was read, so the buffer can go at
  // once.
  std::string chunk(kChunk, '\0');
  long got = sending->reader.read(chunk.data(), chunk.size());
  if (got > 0) {
    soup_message_body_append(body, SOUP_MEMORY_COPY, chunk.data(), static_cast<gsize>(got));
  } else {
    // End or a read error: a file that shrank ends the body early.
    soup_message_body_complete(body);
  }
}

void on_wrote_chunk(SoupServerMessage*, gpointer data) {
  auto* sending = static_cast<Sending*>(data);
  if (!sending->finished) append_next_chunk(sending);
}

void on_finished(SoupServerMessage*, gpointer data) {
  static_cast<Sending*>(data)->finished = true;
}

void send_answer(SoupServerMessage* message, HttpAnswer answer, bool head) {
  soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  goffset length = static_cast<goffset>(answer.body_length());
  // A Content-Length from the answer replaces the computed body length instead of being appended
  // as a second header.
  for (const auto& [name, value] : answer.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Length") == 0) {
      length = g_ascii_strtoll(value.c_str(), nullptr, 10);
      continue;
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  soup_message_headers_set_content_length(headers, length);
  SoupMessageBody* body = soup_server_message_get_response_body(message);
  // HEAD and empty bodies complete at once, with headers only.
  if (head || answer.body_length() == 0) {
    soup_message_body_complete(body);
    return;
  }
  // With accumulation off, libsoup drops each chunk once it is written, so only about one chunk is
  // held at a time.
  soup_message_body_set_accumulate(body, FALSE);
  auto* sending = new Sending(message, std::move(answer.body));
  g_signal_connect(message, "wrote-chunk", G_CALLBACK(on_wrote_chunk), sending);
  g_signal_connect(message, "finished", G_CALLBACK(on_finished), sending);
  // The Sending lives as long as the message: the data slot deletes it when the message is
  // finalised.
  g_object_set_data_full(G_OBJECT(message), "kelvara-sending", sending,
                         [](gpointer p) { delete static_cast<Sending*>(p); });
  append_next_chunk(sending);
}

void plain(SoupServerMessage* message, guint status) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "", 0);
}

// Back on the responder's thread once the pool has answered.
struct Answered {
  GOwned<SoupServerMessage> message;
  HttpAnswer answer;
  bool head;
};

void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
  const char* method = soup_server_message_get_method(message);
  SoupMessageHeaders* request_headers = soup_server_message_get_request_headers(message);
  const char* host = soup_message_headers_get_one(request_headers, "Host");
  if (!host || g_responder->host != host) return plain(message, SOUP_STATUS_FORBIDDEN);
  const bool head = g_strcmp0(method, "HEAD") == 0;
  if (!head && g_strcmp0(method, "GET") != 0) return plain(message, SOUP_STATUS_METHOD_NOT_ALLOWED);

  // The path stays percent-encoded: "/<token>/<encoded path>".
  GUri* uri = soup_server_message_get_uri(message);
  std::string_view path = g_uri_get_path(uri);
  if (!path.starts_with("/")) return plain(message, SOUP_STATUS_FORBIDDEN);
  path.remove_prefix(1);
  std::size_t slash = path.find('/');
  std::string_view token = path.substr(0, slash);
  // A path with no slash after the token, such as "/<token>", is refused, as is a wrong token.
  if (slash == std::string_view::npos || !tokens_equal(token, g_responder->token))
    return plain(message, SOUP_STATUS_FORBIDDEN);

  FileRequest file;
  file.method = head ? "HEAD" : "GET";
  // raw_path keeps the leading slash and the percent-encoding, so "/abc/a%20b" gives token "abc"
  // and raw_path "/a%20b".
  file.raw_path = std::string(path.substr(slash));
  if (const char* range = soup_message_headers_get_one(request_headers, "Range"))
    file.range = range;
  file.cors = false;
  // Sets no upper limit on the size of a range answer.
  file.max_range_answer = UINT64_MAX;

  // Marks the message gone when the exchange finishes early, so the pool's later answer is dropped
  // instead of written.
  g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer) {
                     g_object_set_data(G_OBJECT(m), "kelvara-gone", GINT_TO_POINTER(1));
                   }),
                   nullptr);
  // Paused so libsoup waits for the pool. The reference taken below keeps the message alive until
  // Answered is deleted.
  soup_server_message_pause(message);
  // Held until the answer is written or dropped.
  auto* held = static_cast<SoupServerMessage*>(g_object_ref(message));
  Shell::get().app().pools.blocking.post([held, file = std::move(file), head] {
    auto* answered = new Answered{adopt(held), serve_file(file), head};
    // Sends the answer from the responder's context, where the server runs. The destroy notify
    // deletes Answered, and with it the message reference, even when the message is gone.
    g_main_context_invoke_full(
        g_responder->context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* a = static_cast<Answered*>(data);
          SoupServerMessage* message = a->message.get();
          if (g_object_get_data(G_OBJECT(message), "kelvara-gone")) return G_SOURCE_REMOVE;
          send_answer(message, std::move(a->answer), a->head);
          soup_server_message_unpause(message);
          return G_SOURCE_REMOVE;
        },
        answered, [](gpointer data) { delete static_cast<Answered*>(data); });
  });
}

struct Started {
  std::promise<std::string> port_or_error;  // "ok:<port>" or the error
};

void* responder_thread(void* data) {
  auto* started = static_cast<Started*>(data);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  SoupServer* server = soup_server_new("server-header", nullptr, nullptr);
  soup_server_add_handler(server, nullptr, on_request, nullptr, nullptr);
  GOwned<GError> error;
  // Port 0 lets the system pick a free port, which is read back from the server's URIs.
  if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, out(error))) {
    started->port_or_error.set_value(std::string("could not listen on the loopback: ") +
                                     error->message);
    return nullptr;
  }
  int port = 0;
  GSList* uris = soup_server_get_uris(server);
  if (uris) port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (port <= 0) {
    started->port_or_error.set_value("the loopback responder has no port");
    return nullptr;
  }
  // Requests are handled only once the loop below runs, so these are set before any handler reads
  // them.
  g_responder->context = context;
  g_responder->server = server;
  g_responder->host = "127.0.0.1:" + std::to_string(port);
  started->port_or_error.set_value("ok:" + std::to_string(port));
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  g_main_loop_run(loop);
  return nullptr;
}

}  // namespace

bool start_media_server(std::string* error) {
  g_responder = new Responder;
  g_responder->token = random_token();
  // Lives on this stack until result.get returns; the thread touches it only up to setting the
  // value.
  Started started;
  auto result = started.port_or_error.get_future();
  pthread_t thread;
  if (int err = pthread_create(&thread, nullptr, responder_thread, &started); err != 0) {
    if (error) *error = std::string("unable to start the media responder: ") + std::strerror(err);
    return false;
  }
  pthread_setname_np(thread, "kelvara-media");
  pthread_detach(thread);
  std::string outcome = result.get();
  if (!outcome.starts_with("ok:")) {
    if (error) *error = outcome;
    return false;
  }
  // outcome is "ok:<port>", so everything after the first three characters is the number.
  g_responder->port = std::stoi(outcome.substr(3));
  return true;
}

int media_server_port() {
  return g_responder ? g_responder->port : 0;
}

// A static empty string gives a reference that stays valid before the start.
const std::string& media_server_token() {
  static const std::string none;
  return g_responder ? g_responder->token : none;
}

}  // namespace kelvara::platform
