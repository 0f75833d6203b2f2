// Events to the pages: the JSON text travels as the argument "m" of a
// function call, never inside the script text.
#include <memory>

#include "platform/gowned.h"
#include "platform/shell.h"
#include "core/sender_check.h"

namespace kelvara::platform {

namespace {

// The page returns a number, or 0 when the bridge object is absent; on_delivered stores that
// number in Delivery::ran.
constexpr const char* kDeliver =
    "return window.__KELVARA__ ? window.__KELVARA__.deliver(JSON.parse(m)) : 0;";

using Done = std::function<void(const Delivery&)>;

// Takes back ownership of the heap Done passed as user data, so it is freed on every path. A
// result that is not a number, including a null value from a failed call, marks the delivery
// failed.
void on_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GOwned<GError> error;
  GOwned<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
      WEBKIT_WEB_VIEW(source), result, out(error)));
  Delivery delivery{.window = true};
  if (value && jsc_value_is_number(value.get()))
    delivery.ran = jsc_value_to_int32(value.get());
  else
    delivery.failed = true;
  if (*done) (*done)(delivery);
}

// A view whose page has not started is skipped (none ran).
void deliver(WebKitWebView* view, const std::string& message, Done done) {
  const char* uri = webkit_web_view_get_uri(view);
  // With no URI, or one is_page_uri rejects, done still runs, with ran left at its default.
  if (!uri || !is_page_uri(uri)) {
    if (done) done(Delivery{.window = true});
    return;
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "m", g_variant_new_string(message.c_str()));
  // Floating: the call takes it.
  GVariant* arguments = g_variant_builder_end(&builder);
  // The Done is moved to the heap because the C callback carries only a pointer; on_delivered
  // deletes it.
  webkit_web_view_call_async_javascript_function(view, kDeliver, -1, arguments, nullptr, nullptr,
                                                 nullptr, on_delivered, new Done(std::move(done)));
}

// Serialises {"event": ..., "payload": ...} with dump_strict. If that fails, the event is logged
// and dropped, and the result is empty.
std::optional<std::string> message_text(std::string_view event, const Json& payload) {
  Json message = Json::object();
  message["event"] = std::string(event);
  message["payload"] = payload;
  auto text = dump_strict(message);
  if (!text)
    g_printerr("kelvara: event %.*s not sent: %s\n", int(event.size()), event.data(),
               text.error.c_str());
  return text.value;
}

constexpr const char* kDeliverChannel =
    "return window.__KELVARA__ ? window.__KELVARA__.deliverChannel(id, JSON.parse(m)) : 0;";

}  // namespace

// The work runs through post_main. A missing window, a URI that is not a page, or a message that
// does not serialise drops the message silently. The id travels as a double, the type of a JS
// number.
void Shell::send_channel(std::string label, double id, Json message) {
  post_main([label = std::move(label), id, message = std::move(message)] {
    ShellWindow* window = Shell::get().find(label);
    if (!window) return;
    const char* uri = webkit_web_view_get_uri(window->view);
    auto text = dump_strict(message);
    if (!uri || !is_page_uri(uri) || !text) return;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "id", g_variant_new_double(id));
    g_variant_builder_add(&builder, "{sv}", "m", g_variant_new_string(text->c_str()));
    webkit_web_view_call_async_javascript_function(window->view, kDeliverChannel, -1,
                                                   g_variant_builder_end(&builder), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  });
}

void Shell::emit(std::string_view event, const Json& payload) {
  auto text = message_text(event, payload);
  if (!text) return;
  // Every window gets the same text, and no completion is tracked.
  for (ShellWindow* window : windows()) deliver(window->view, *text, nullptr);
}

void Shell::emit_to(std::string_view label, std::string_view event, const Json& payload,
                    std::function<void(const Delivery&)> done) {
  ShellWindow* window = find(label);
  if (!window) {
    // An unknown label reports a default Delivery. This differs from a failed serialisation, which
    // reports window true and failed.
    if (done) done(Delivery{});
    return;
  }
  auto text = message_text(event, payload);
  if (!text) {
    if (done) done(Delivery{.window = true, .failed = true});
    return;
  }
  deliver(window->view, *text, std::move(done));
}

}  // namespace kelvara::platform
