// Consent commands: telemetry_start, set_telemetry, dismiss_telemetry_notice.
#pragma once
#include "core/dispatch.h"

namespace kelvara::reports {

// {available, on, notice_seen, existing}
Json telemetry_start(App& app, bool existing);
Json set_telemetry(App& app, bool on);
Json dismiss_telemetry_notice(App& app);

void telemetry_start_command(App&, const Call&, const Reply&);
void set_telemetry_command(App&, const Call&, const Reply&);
void dismiss_telemetry_notice_command(App&, const Call&, const Reply&);

}  // namespace kelvara::reports
