// Crash capture: a record of the first fatal error written to crash.json in
// the data folder, reported as one "$exception" at the next start.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "core/app.h"

namespace kelvara::crash {

// Once, after the main window exists: resolves crash.json, prepares the
// recorder and hooks fatal(), std::terminate and the fatal signals.
void install(const std::string& app_version);

// Gives the calling thread an alternate signal stack (at thread start).
void prepare_thread();

// The path of crash.json once install resolved the data folder.
std::optional<std::string> crash_path();

// Sends the pending record, if any, and removes the file.
void send_pending_crash(App& app);

struct Saved {
  std::string message;
  std::optional<std::string> location;
  std::optional<std::string> thread;
  std::string backtrace;
  std::string app_version;
  std::uint64_t at = 0;
};

struct BacktraceFrame {
  std::string function;
  std::optional<std::string> file;
  std::uint32_t line = 0, column = 0;
};

std::optional<Saved> parse_saved(std::string_view text);
std::vector<BacktraceFrame> parse_backtrace(std::string_view text);
std::vector<BacktraceFrame> cut_panic_frames(std::vector<BacktraceFrame> frames);
std::string short_file_name(std::string_view file);
Json crash_frames_json(const std::vector<BacktraceFrame>& frames);
// The properties of the "$exception" event for one record.
Json crash_exception(const Saved& saved);

}  // namespace kelvara::crash
