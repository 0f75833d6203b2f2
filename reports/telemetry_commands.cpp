/*
 * Serves the consent commands on top of the telemetry store. Each command reads and changes the
 * saved record inside a TelemetryLock scope, and does any capture or crash send only after that
 * lock is released. Reported consent passes through consent_on, so the off marker or this
 * process's remembered off can override the record. Every command answers with the same status
 * object.
 */
#include <chrono>

#include "reports/capture.h"
#include "reports/capture_task.h"
#include "reports/crash.h"
#include "reports/telemetry.h"
#include "reports/telemetry_store.h"

namespace kelvara::reports {
namespace {

Json status(const App& app, bool on, bool notice_seen, bool existing) {
  Json answer = Json::object();
  answer["available"] = analytics_available(app);
  answer["on"] = on;
  answer["notice_seen"] = notice_seen;
  answer["existing"] = existing;
  return answer;
}

}  // namespace

Json telemetry_start(App& app, bool existing) {
  Saved kept;
  {
    TelemetryLock lock;
    // With no readable record, a new install starts on and an existing one starts off; for
    // example, existing true gives on false.
    kept = load_telemetry().value_or(Saved{std::nullopt, !existing, false, existing, std::nullopt});
    kept.on = consent_on(kept);
    if (switched_off()) kept.notice_seen = true;  // the user answered, off
    save_record(kept, true);
  }
  // Re-reads after the first save, so the daily event follows the consent as it was stored and
  // remembered.
  std::optional<Saved> again = load_telemetry();
  if (again && consent_on(*again)) {
    std::uint64_t today = day_number(std::chrono::system_clock::now());
    bool send = false;
    {
      TelemetryLock lock;
      Saved record = load_telemetry().value_or(Saved{});
      record.on = consent_on(record);
      // At most one app_opened per UTC day: it is sent only when the stored day differs from
      // today.
      send = !record.opened_on || *record.opened_on != today;
      record.opened_on = today;
      // Passing false leaves the remembered consent as it is; only consent changes move it.
      save_record(record, false);
    }
    if (send) capture(app, "app_opened", Json::object());
  }
  crash::send_pending_crash(app);
  return status(app, kept.on, kept.notice_seen, kept.existing);
}

Json set_telemetry(App& app, bool on) {
  std::optional<Saved> before = load_telemetry();
  // The deletion request goes out with the old id before the record drops that id.
  if (before && !on && before->id && analytics_available(app))
    capture_task(app, capture_body(app.context.settings.analytics_key, "deletion_requested",
                                   *before->id, common_properties(app), Json::object()));
  Saved record;
  {
    TelemetryLock lock;
    if (!on) mark_switched_off(true);
    record = load_telemetry().value_or(Saved{std::nullopt, on, false, false, std::nullopt});
    record.on = on;
    record.notice_seen = true;
    if (!on) {
      record.id.reset();
      record.opened_on.reset();
    }
    save_record(record, true);
    if (on) mark_switched_off(false);
    record.on = consent_on(record);  // off when the marker could not be removed
  }
  return status(app, record.on, true, record.existing);
}

Json dismiss_telemetry_notice(App& app) {
  Saved record;
  {
    TelemetryLock lock;
    record = load_telemetry().value_or(Saved{});
    record.on = consent_on(record);
    record.notice_seen = true;
    save_record(record, false);
  }
  return status(app, record.on, true, record.existing);
}

void telemetry_start_command(App& app, const Call& call, const Reply& reply) {
  if (std::optional<bool> existing = arg_bool(call, "existing", reply))
    reply.resolve(telemetry_start(app, *existing));
}

void set_telemetry_command(App& app, const Call& call, const Reply& reply) {
  if (std::optional<bool> on = arg_bool(call, "on", reply)) reply.resolve(set_telemetry(app, *on));
}

void dismiss_telemetry_notice_command(App& app, const Call&, const Reply& reply) {
  reply.resolve(dismiss_telemetry_notice(app));
}

}  // namespace kelvara::reports
