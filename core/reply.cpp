/*
 * Every copy of a Reply shares one State, and that State's atomic flag lets only the first of
 * resolve, resolve_text or reject through. The winning answer is posted to the main thread
 * together with its text. When the last copy drops and nothing was answered, the State's
 * destructor sends the rejection itself.
 */
#include "core/reply.h"

#include <atomic>

namespace kelvara {

struct Reply::State {
  std::string command;
  Host& host;
  ReplySink sink;
  TextSink text_sink;
  std::atomic<bool> answered{false};

  State(std::string c, Host& h, ReplySink s, TextSink t)
      : command(std::move(c)), host(h), sink(std::move(s)), text_sink(std::move(t)) {}

  void send(bool ok, std::string text) {
    // exchange sets and tests the flag in one step, so two threads answering at once still produce
    // a single answer.
    if (answered.exchange(true)) return;
    host.post_main([sink = sink, ok, text = std::move(text)] { sink(ok, text); });
  }

  ~State() {
    if (!answered.load()) send(false, "Command " + command + " got no answer.");
  }
};

Reply::Reply(std::string command, Host& host, ReplySink sink, TextSink text_sink)
    : state_(std::make_shared<State>(std::move(command), host, std::move(sink),
                                     std::move(text_sink))) {}

void Reply::resolve(const Json& value) const {
  if (auto text = dump_strict(value))
    state_->send(true, std::move(*text));
  else
    state_->send(false, std::move(text.error));
}

void Reply::resolve_text(std::string text) const {
  if (!state_->text_sink) return resolve(Json(std::move(text)));
  // The flag is claimed here rather than through send, because the text sink takes the string as
  // it is, not an (ok, text) pair.
  if (state_->answered.exchange(true)) return;
  state_->host.post_main(
      [sink = state_->text_sink, text = std::move(text)]() mutable { sink(std::move(text)); });
}

void Reply::reject(const std::string& message) const {
  state_->send(false, message);
}

bool Reply::answered() const {
  return state_->answered.load();
}

const std::string& Reply::command() const {
  return state_->command;
}

}  // namespace kelvara
