// The shell's own commands.
#pragma once
#include "core/dispatch.h"

namespace kelvara::commands {

// Adds the commands below to the table.
void register_commands(CommandTable& table);

// Shell commands with their final bodies.
void take_opened_files(App&, const Call&, const Reply&);
void dev_start(App&, const Call&, const Reply&);
void quit_app(App&, const Call&, const Reply&);
void report_blocked(App&, const Call&, const Reply&);
void support_config(App&, const Call&, const Reply&);
void support_details(App&, const Call&, const Reply&);
void open_default_settings(App&, const Call&, const Reply&);
void title_bar_split(App&, const Call&, const Reply&);
void set_title_bar_split(App&, const Call&, const Reply&);

}  // namespace kelvara::commands
