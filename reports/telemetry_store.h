// The one guarded copy of the consent: telemetry.json, its locks, the
// in-memory record that keeps a file failure from turning sending on, and
// the "off" marker in the config folder that outlives such a failure.
#pragma once
#include <mutex>
#include <optional>

#include "base/durable_file.h"
#include "reports/telemetry_record.h"

namespace kelvara::reports {

// The process-wide lock plus flock on telemetry.json.lock, for one
// load-change-save. Never held across a post.
class TelemetryLock {
 public:
  TelemetryLock();
  ~TelemetryLock();
  TelemetryLock(const TelemetryLock&) = delete;
  TelemetryLock& operator=(const TelemetryLock&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  std::optional<FileLock> file_;
};

// The file when it reads, else the record of this process's last save.
std::optional<Saved> load_telemetry();
std::optional<Saved> load_telemetry_file();

// Consent as every sender sees it: off when the record, the last consent
// this process saved or the marker says off.
bool consent_on(const Saved& loaded);

// Writes atomically (temporary file, fsync, rename, 0600), creating the
// folder; failures are silent. The record is kept in memory either way;
// only a consent change (`sets_consent`) moves the remembered consent.
bool save_record(const Saved& record, bool sets_consent);

// The user's own "off", kept apart from telemetry.json (in the config
// folder) so that it holds when the file cannot be written. Made before the
// file is saved off, removed after it is saved on; failures are silent.
void mark_switched_off(bool off);
bool switched_off();
std::optional<std::string> off_marker_path();

// Forgets the in-memory record (a fresh process, for tests).
void forget_telemetry_memory();

}  // namespace kelvara::reports
