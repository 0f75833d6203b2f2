/*
 * Fills the command table: each of the nine entries binds a command name to the handler function
 * of the same name, and every entry is registered with Runs::Main.
 */
#include "core/commands.h"

namespace kelvara::commands {

void register_commands(CommandTable& table) {
  table.add("take_opened_files", Runs::Main, take_opened_files);
  table.add("dev_start", Runs::Main, dev_start);
  table.add("quit_app", Runs::Main, quit_app);
  table.add("title_bar_split", Runs::Main, title_bar_split);
  table.add("set_title_bar_split", Runs::Main, set_title_bar_split);
  table.add("report_blocked", Runs::Main, report_blocked);
  table.add("support_config", Runs::Main, support_config);
  table.add("support_details", Runs::Main, support_details);
  table.add("open_default_settings", Runs::Main, open_default_settings);
}

}  // namespace kelvara::commands
