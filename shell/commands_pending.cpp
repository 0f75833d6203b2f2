// Commands whose bodies are wired in by later work: their arguments are
// checked now, so the page sees the final rejection forms.
#include "shell/commands.h"

namespace kelvara::commands {
namespace {
void not_yet(const Reply& reply) {
  reply.reject(std::string(kNotYet));
}
}  // namespace

void title_bar_split(App&, const Call&, const Reply& reply) {
  not_yet(reply);
}

void set_title_bar_split(App&, const Call& call, const Reply& reply) {
  if (arg_bool(call, "split", reply)) not_yet(reply);
}

void whats_new(App&, const Call& call, const Reply& reply) {
  if (arg_string(call, "version", reply) && arg_bool(call, "latest", reply)) not_yet(reply);
}

void announcements(App&, const Call&, const Reply& reply) {
  not_yet(reply);
}

}  // namespace kelvara::commands
