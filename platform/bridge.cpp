/*
 * Carries commands from a window's page to the program by two routes. JSON messages reach
 * on_message through the "kelvara" script handler, are checked against the window's token and page
 * URI, and are either handled here ("__take", "__settings") or passed to route_call with a Reply
 * that returns the answer to the script. POSTs under __ipc have their body read asynchronously in
 * 1 MiB chunks, are checked by the token header, and answer with a 200 JSON envelope. Text answers
 * over 1 MiB are held in one AnswerParts store keyed by window label, taken part by part through
 * "__take", and dropped for a label by drop_held_answers.
 */
#include "platform/bridge.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "base/os_error.h"
#include "core/answer_parts.h"
#include "platform/envelope.h"
#include "platform/gowned.h"
#include "platform/gref.h"
#include "platform/page_settings_sync.h"
#include "platform/scheme_answer.h"
#include "core/sender_check.h"
#include "core/serve_file.h"

namespace kelvara::platform {

namespace {

// Must match the signal detail used in attach_bridge.
constexpr const char* kHandler = "kelvara";
constexpr const char* kTokenHeader = "x-kelvara-token";
// 1 << 20 bytes, that is 1 MiB, per asynchronous body read.
constexpr gsize kReadChunk = 1 << 20;
// The user script's request for one part of a long text answer.
constexpr std::string_view kTakeCommand = "__take";
// The user script's changes to the page's settings.
constexpr std::string_view kSettingsCommand = "__settings";
// Texts up to this size travel inside the answer itself.
constexpr std::size_t kInlineText = 1u << 20;

// A function-local static, created on first use and shared by every window; the owner label keeps
// their held answers apart.
AnswerParts& answer_parts() {
  static AnswerParts parts;
  return parts;
}

// Monotonic microseconds divided by 1000, so clock changes do not move the time passed to the
// answer store.
std::int64_t now_ms() {
  return g_get_monotonic_time() / 1000;
}

std::string acl_text(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

// The sender check: the view's own token and the page origin.
bool sender_allowed(const ShellWindow* window, std::string_view token) {
  // A null window, from an unknown label or a content-manager mismatch in on_message, is refused.
  if (!window || !window->view) return false;
  // The token must match the one stored on the window.
  if (!tokens_equal(token, window->token)) return false;
  const char* uri = webkit_web_view_get_uri(window->view);
  // The view's current URI must also pass is_page_uri, so a matching token alone is not enough.
  return uri && is_page_uri(uri);
}

// ---- JSON messages ----

// A string answer goes back as the envelope object itself: the page gets the
// string without parsing a second copy of it, and a string has no key order
// to lose. Null when the text is no JSON string.
// {ok: true, value}.
GOwned<JSCValue> ok_object(JSCContext* context, GOwned<JSCValue> value) {
  // A plain object with "ok" set to true and "value" set to the given value.
  GOwned<JSCValue> answer(jsc_value_new_object(context, nullptr, nullptr));
  GOwned<JSCValue> yes(jsc_value_new_boolean(context, TRUE));
  jsc_value_object_set_property(answer.get(), "ok", yes.get());
  jsc_value_object_set_property(answer.get(), "value", value.get());
  return answer;
}

GOwned<JSCValue> string_answer(JSCContext* context, const std::string& text) {
  // A first-character test skips parsing non-strings: text such as {"a":1} starts with '{' and
  // yields null, so the caller falls back to the envelope text.
  if (text.empty() || text.front() != '"') return nullptr;
  GOwned<JSCValue> value(jsc_value_new_from_json(context, text.c_str()));
  // Text that fails to parse, or parses to something other than a string, also yields null.
  if (!value || !jsc_value_is_string(value.get())) return nullptr;
  return ok_object(context, std::move(value));
}

// A UTF-8 text as a page string, NULs included.
GOwned<JSCValue> text_value(JSCContext* context, std::string_view text) {
  // The string is built from bytes with an explicit length instead of a NUL-terminated C string,
  // which would end at the first NUL.
  GOwned<GBytes> bytes(g_bytes_new_static(text.data(), text.size()));
  return adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
}

// A text answer: inside the answer when short, else held for the page to
// take in parts ({"ok":true,"take":id,"parts":n}).
GOwned<JSCValue> text_answer(JSCContext* context, const std::string& owner, std::string text) {
  // Up to kInlineText bytes inline; longer texts are held under the owner label, and the page then
  // asks "__take" for each part index.
  if (text.size() <= kInlineText) return ok_object(context, text_value(context, text));
  auto held = answer_parts().hold(owner, std::move(text), now_ms());
  Json envelope = {{"ok", true}, {"take", held.id}, {"parts", held.parts}};
  // The envelope goes back as JSON text, not an object, like the other envelope answers.
  return adopt(jsc_value_new_string(context, envelope.dump().c_str()));
}

// One part of a held text answer, or a rejection when it is gone.
void answer_part(const std::string& owner, const Json& args, WebKitScriptMessageReply* reply,
                 JSCContext* context) {
  auto id = args.find("take");
  auto index = args.find("part");
  std::optional<std::string> part;
  // A part needs a string id and an unsigned index; anything else, or a part the store no longer
  // has for this owner, gets the same rejection.
  if (id != args.end() && id->is_string() && index != args.end() && index->is_number_unsigned())
    part = answer_parts().take(owner, id->get<std::string>(), index->get<std::size_t>(), now_ms());
  GOwned<JSCValue> value =
      part ? ok_object(context, text_value(context, *part))
           : adopt(jsc_value_new_string(context,
                                        envelope(false, "The answer is no longer there.").c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

Reply message_reply(const std::string& command, const std::string& label, WebKitWebView* view,
                    WebKitScriptMessageReply* reply, JSCContext* context) {
  // The reply and context are referenced so they outlive this call until the command answers. The
  // view pointer is captured raw and checked with find_by_view before use.
  auto held_reply = shared_ref(
      reply,
      [](gpointer r) {
        webkit_script_message_reply_ref(static_cast<WebKitScriptMessageReply*>(r));
      },
      [](gpointer r) {
        webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(r));
      });
  auto held_context = shared_gobject(context);
  return Reply(
      command, Shell::get(),
      [held_reply, held_context, view](bool ok, const std::string& text) {
        if (!Shell::get().find_by_view(view)) return;  // the window is gone
        // Failures never take the string path.
        GOwned<JSCValue> value = ok ? string_answer(held_context.get(), text) : nullptr;
        // Other answers travel as the envelope text: a string keeps the answer's
        // key order, where an object would arrive sorted.
        if (!value)
          value = adopt(jsc_value_new_string(held_context.get(), envelope(ok, text).c_str()));
        // If the value cannot be made, the reply is left unanswered.
        if (!value) return;
        webkit_script_message_reply_return_value(held_reply.get(), value.get());
      },
      [held_reply, held_context, view, label](std::string text) {
        if (!Shell::get().find_by_view(view)) return;
        // Long text answers are held under the window's label, so only that window can take their
        // parts.
        GOwned<JSCValue> value = text_answer(held_context.get(), label, std::move(text));
        webkit_script_message_reply_return_value(held_reply.get(), value.get());
      });
}

gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  // Copied from the connection's string, which lives until the handler is disconnected.
  const std::string label = *static_cast<const std::string*>(data);
  ShellWindow* window = Shell::get().find(label);
  // A window with this label but a different content manager counts as none, so the message is
  // refused.
  if (window && webkit_web_view_get_user_content_manager(window->view) != manager) window = nullptr;

  std::string token, command;
  Json args = Json::object();
  bool well_formed = false;
  // The message text is parsed strictly; anything that is not an object stays malformed.
  if (GOwned<gchar> text{jsc_value_to_string(value)}) {
    if (auto message = parse_strict(text.get()); message && message->is_object()) {
      auto t = message->find("token");
      auto c = message->find("cmd");
      // The command is read even without a token, so the rejection text can name it.
      if (c != message->end() && c->is_string()) command = c->get<std::string>();
      if (t != message->end() && t->is_string() && c != message->end() && c->is_string()) {
        token = t->get<std::string>();
        well_formed = true;
        auto a = message->find("args");
        // Missing or null args stay an empty object.
        if (a != message->end() && !a->is_null()) args = *a;
      }
    }
  }

  const bool allowed = well_formed && sender_allowed(window, token);
  // "__take" is answered before a Reply is made; an unauthorized "__take" falls through to the ACL
  // rejection below.
  if (allowed && command == kTakeCommand) {
    answer_part(label, args, reply, jsc_value_get_context(value));
    return TRUE;
  }
  // The Reply is made even for refused messages, so the rejection reaches the script.
  Reply answer = message_reply(command, label, window ? window->view : nullptr, reply,
                               jsc_value_get_context(value));
  if (!allowed) {
    answer.reject(acl_text(command));
    return TRUE;
  }
  // Settings changes are handled here and never reach route_call.
  if (command == kSettingsCommand) {
    take_settings_changes(args, answer);
    return TRUE;
  }
  Call call;
  call.name = command;
  call.payload = std::move(args);
  call.label = label;
  Shell& shell = Shell::get();
  route_call(shell.app(), shell.plugins(), call, answer, true);
  return TRUE;
}

// ---- byte-body POSTs ----

struct PostCall {
  // The shared reference keeps the request alive across the asynchronous reads.
  std::shared_ptr<WebKitURISchemeRequest> request;
  std::string command;
  std::map<std::string, std::string> headers;
  // Grows one chunk at a time while the body is read.
  Bytes body;
  GOwned<GInputStream> stream;
};

void dispatch_post(std::unique_ptr<PostCall> post) {
  auto held = post->request;
  Reply answer(post->command, Shell::get(), [held](bool ok, const std::string& text) {
    // Every answer uses status 200; success and failure are told apart inside the envelope.
    finish_with_text(held.get(), 200, "application/json", envelope(ok, text));
  });
  ShellWindow* window =
      Shell::get().find_by_view(webkit_uri_scheme_request_get_web_view(held.get()));
  auto token = post->headers.find(kTokenHeader);
  if (token == post->headers.end() || !sender_allowed(window, token->second)) {
    answer.reject(acl_text(post->command));
    return;
  }
  Call call;
  call.name = post->command;
  call.payload = std::move(post->body);
  call.headers = std::move(post->headers);
  call.label = window->label;
  Shell& shell = Shell::get();
  route_call(shell.app(), shell.plugins(), call, answer, true);
}

void read_more(std::unique_ptr<PostCall> post);

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  // Ownership goes back to a unique_ptr here; each path then answers, dispatches, or hands it to
  // the next read.
  std::unique_ptr<PostCall> post(static_cast<PostCall*>(data));
  GOwned<GError> error;
  GOwned<GBytes> bytes(
      g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, out(error)));
  // A failed read answers 400 with GLib's message, or "read failed" when no error was set.
  if (!bytes) {
    std::string message = error ? error->message : "read failed";
    finish_with_text(post->request.get(), 400, "text/plain; charset=utf-8", message);
    return;
  }
  gsize size = 0;
  auto* chunk = static_cast<const unsigned char*>(g_bytes_get_data(bytes.get(), &size));
  // A zero-byte read marks the end of the body.
  if (size == 0) {
    dispatch_post(std::move(post));
    return;
  }
  post->body.insert(post->body.end(), chunk, chunk + size);
  // The chunk is released before the next read starts.
  bytes.reset();
  read_more(std::move(post));
}

void read_more(std::unique_ptr<PostCall> post) {
  GInputStream* stream = post->stream.get();
  // release hands ownership to the callback, so one read is in flight at a time.
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, on_body_read,
                                  post.release());
}

void collect_header(const char* name, const char* value, gpointer data) {
  auto& headers = *static_cast<std::map<std::string, std::string>*>(data);
  // Names are lowercased so the token lookup matches any case; a repeated header is joined with ",
  // ", so "Accept: a" and "Accept: b" give "a, b".
  auto [it, fresh] = headers.emplace(ascii_lower(name), value);
  if (!fresh) it->second += std::string(", ") + value;
}

}  // namespace

void drop_held_answers(const std::string& label) {
  answer_parts().drop_owner(label);
}

void attach_bridge(ShellWindow& window) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(window.view);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandler,
                                                                         nullptr);
  // The "::kelvara" detail limits the handler to this message name; the label copy is freed by the
  // closure's destroy notify.
  g_signal_connect_data(
      manager, "script-message-with-reply-received::kelvara", G_CALLBACK(on_message),
      new std::string(window.label),
      [](gpointer p, GClosure*) { delete static_cast<std::string*>(p); }, GConnectFlags(0));
}

void bridge_post(WebKitURISchemeRequest* request, std::string_view encoded_command) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only POST is served; every other method, or none, gets 405.
  if (!method || std::string_view(method) != "POST") {
    finish_with_text(request, 405, "text/plain; charset=utf-8", "Method not allowed");
    return;
  }
  std::string command;
  // The encoded command must be one non-empty path segment that decodes to a non-empty name;
  // "get%20file", for example, decodes to "get file".
  if (encoded_command.empty() || encoded_command.find('/') != std::string_view::npos ||
      !percent_decode(encoded_command, command) || command.empty()) {
    finish_with_text(request, 404, "text/plain; charset=utf-8", "Not found");
    return;
  }
  auto post = std::make_unique<PostCall>();
  post->request = shared_gobject(request);
  post->command = std::move(command);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
    soup_message_headers_foreach(headers, collect_header, &post->headers);
  post->stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  // A request with no body stream is dispatched at once with an empty body.
  if (!post->stream) {
    dispatch_post(std::move(post));
    return;
  }
  read_more(std::move(post));
}

}  // namespace kelvara::platform
