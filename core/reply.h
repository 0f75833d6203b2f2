// A command's answer handle: copyable, thread-safe, answered once. The sink
// always runs on the main thread (through Host::post_main). When the last copy
// goes away unanswered, the call is rejected "Command {name} got no answer."
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "base/json.h"
#include "host.h"

namespace kelvara {

// ok == true: text is the serialised JSON answer; ok == false: text is the
// plain rejection message.
using ReplySink = std::function<void(bool ok, const std::string& text)>;

// A string answer handed over as it is, unserialised (long texts).
using TextSink = std::function<void(std::string text)>;

class Reply {
 public:
  Reply(std::string command, Host& host, ReplySink sink, TextSink text_sink = nullptr);
  // Serialises with dump_strict; a failure rejects with the serialiser's text.
  void resolve(const Json& value) const;
  // A string answer: to the text sink when there is one, else as resolve.
  void resolve_text(std::string text) const;
  void reject(const std::string& message) const;
  bool answered() const;
  const std::string& command() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kelvara
