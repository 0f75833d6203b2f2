// Bodies of the program's own commands, as the dispatch table starts out.
#pragma once
#include "shell/dispatch.h"

namespace kelvara::commands {

// Shell commands with their final bodies.
void take_opened_files(App&, const Call&, const Reply&);
void dev_start(App&, const Call&, const Reply&);
void quit_app(App&, const Call&, const Reply&);
void report_blocked(App&, const Call&, const Reply&);
void support_config(App&, const Call&, const Reply&);
void support_details(App&, const Call&, const Reply&);
void open_default_settings(App&, const Call&, const Reply&);

// Commands whose bodies come later: they check their arguments, then
// reject with kNotYet.
void title_bar_split(App&, const Call&, const Reply&);
void set_title_bar_split(App&, const Call&, const Reply&);
void file_types(App&, const Call&, const Reply&);
void make_default(App&, const Call&, const Reply&);
void open_terminal(App&, const Call&, const Reply&);
void whats_new(App&, const Call&, const Reply&);
void announcements(App&, const Call&, const Reply&);

// The raw body and one header of a bytes call; on failure the
// reply is rejected and nullopt answered.
std::optional<Bytes> arg_bytes(const Call& call, const Reply& reply);
std::optional<std::string> arg_header(const Call& call, std::string_view name, const Reply& reply);
// An argument that must be a JSON object (records such as `Event`).
std::optional<Json> arg_object(const Call& call, std::string_view key, const Reply& reply);

}  // namespace kelvara::commands
