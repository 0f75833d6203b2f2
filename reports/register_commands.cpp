/*
 * Registers the reports commands in the shared command table.
 */
#include "reports/reports.h"

#include "reports/events.h"
#include "reports/support.h"
#include "reports/telemetry.h"
#include "reports/window_errors.h"

namespace kelvara::reports {

// Every command runs Blocking except `upload_report_image`, which runs on Runtime.
void register_commands(CommandTable& table) {
  table.add("track", Runs::Blocking, track_command);
  table.add("telemetry_start", Runs::Blocking, telemetry_start_command);
  table.add("set_telemetry", Runs::Blocking, set_telemetry_command);
  table.add("dismiss_telemetry_notice", Runs::Blocking, dismiss_telemetry_notice_command);
  table.add("report_window_error", Runs::Blocking, report_window_error_command);
  table.add("clean_error", Runs::Blocking, clean_error_command);
  table.add("upload_report_image", Runs::Runtime, upload_report_image_command);
}

}  // namespace kelvara::reports
