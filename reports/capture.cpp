/*
 * Turns one usage event into a telemetry post. Under TelemetryLock it loads the stored record,
 * applies consent, gives a consenting record an id the first time, and saves the record. After the
 * lock is released, it builds the body with the common properties and hands it to capture_task.
 */
#include "reports/capture.h"

#include <sys/random.h>

#include <cstdio>
#include <optional>

#include "reports/capture_task.h"
#include "reports/telemetry_store.h"

namespace kelvara::reports {
namespace {

// A version 4 UUID from the system's random source; none when it fails.
std::optional<std::string> new_id() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    // getrandom may return fewer bytes than asked, so the loop continues. An error or a zero
    // return gives no id.
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  // Sets the version nibble to 4 and the top two variant bits to 10, as a version 4 UUID requires.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  // 32 hex digits, 4 dashes and the terminating NUL.
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return std::string(text);
}

std::string version_text(const SemVer& v) {
  std::string text =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre.empty()) text += "-" + v.pre;
  if (!v.build.empty()) text += "+" + v.build;
  return text;
}

constexpr const char* kArch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "x86";
#else
    "unknown";
#endif

}  // namespace

Json common_properties(const App& app) {
  Json common = Json::object();
  common["app_version"] = version_text(app.context.package.version);
  common["os"] = "linux";
  common["arch"] = kArch;
  return common;
}

void capture(App& app, const std::string& name, Json properties) {
  std::optional<std::string> id;
  {
    TelemetryLock lock;
    std::optional<Saved> loaded = load_telemetry();
    if (!loaded) return;  // before the first start: neither send nor write
    Saved record = *loaded;
    record.on = consent_on(record);
    if (record.on) {
      if (!record.id) record.id = new_id();
      id = record.id;
    }
    // The record is saved whether or not consent is on.
    save_record(record, false);
  }
  // Nothing is sent without an id, which happens when consent is off or the random source failed,
  // or when this build has no analytics.
  if (!id || !analytics_available(app)) return;
  capture_task(app, capture_body(app.context.settings.analytics_key, name, *id,
                                 common_properties(app), properties));
}

}  // namespace kelvara::reports
