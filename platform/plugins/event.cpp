// plugin:event — events between windows. Listeners live in the page, so
// listen and unlisten have nothing to do here.
#include "platform/plugins/plugin_args.h"

namespace kelvara::platform {

namespace {

Json payload_of(const Call& call) {
  const Json& args = std::get<Json>(call.payload);
  const auto it = args.find("payload");
  return it != args.end() ? *it : Json(nullptr);
}

void emit(App&, const Call& call, const Reply& reply, const Grant*) {
  const auto event = arg_string(call, "event", reply);
  if (!event) return;
  Shell::get().emit(*event, payload_of(call));
  reply.resolve(nullptr);
}

void emit_to(App&, const Call& call, const Reply& reply, const Grant*) {
  const auto target = arg_string(call, "target", reply);
  if (!target) return;
  const auto event = arg_string(call, "event", reply);
  if (!event) return;
  // Answers after the target's delivery has returned, and only a listener
  // that ran counts as taken.
  Shell::get().emit_to(*target, *event, payload_of(call),
                       [reply, label = *target, name = *event](const Delivery& delivery) {
                         const Result<int> outcome = emit_to_outcome(label, name, delivery);
                         if (outcome)
                           reply.resolve(*outcome);
                         else
                           reply.reject(outcome.error);
                       });
}

void nothing(App&, const Call&, const Reply& reply, const Grant*) {
  reply.resolve(nullptr);
}

}  // namespace

void register_event_plugin(PluginRegistry& registry) {
  registry.add("plugin:event|emit", emit);
  registry.add("plugin:event|emit_to", emit_to);
  registry.add("plugin:event|listen", nothing);
  registry.add("plugin:event|unlisten", nothing);
}

}  // namespace kelvara::platform
