/*
 * Converts the consent record to and from JSON text, and gives the path of its file and the day
 * number used for the daily open event.
 */
#include "reports/telemetry_record.h"

#include "base/json.h"
#include "core/data_folder.h"

namespace kelvara::reports {

std::optional<Saved> parse_telemetry(std::string_view bytes) {
  auto value = parse_strict(bytes);
  if (!value || !value->is_object()) return std::nullopt;
  Saved record;
  // Unknown keys are skipped and missing ones keep Saved's defaults, so {} reads as on with the
  // notice not seen.
  for (const auto& [key, field] : value->items()) {
    if (key == "id") {
      if (field.is_null())
        record.id.reset();
      else if (field.is_string())
        record.id = field.get<std::string>();
      else
        return std::nullopt;
    } else if (key == "on" || key == "notice_seen" || key == "existing") {
      // One wrongly typed known field rejects the whole record, not just that field.
      if (!field.is_boolean()) return std::nullopt;
      bool flag = field.get<bool>();
      (key == "on"            ? record.on
       : key == "notice_seen" ? record.notice_seen
                              : record.existing) = flag;
    } else if (key == "opened_on") {
      if (field.is_null())
        record.opened_on.reset();
      else if (field.is_number_unsigned())
        record.opened_on = field.get<std::uint64_t>();
      else
        return std::nullopt;
    }
  }
  return record;
}

std::string save_telemetry(const Saved& record) {
  Json out = Json::object();
  out["id"] = record.id ? Json(*record.id) : Json(nullptr);
  out["on"] = record.on;
  out["notice_seen"] = record.notice_seen;
  out["existing"] = record.existing;
  out["opened_on"] = record.opened_on ? Json(*record.opened_on) : Json(nullptr);
  return out.dump(2);
}

std::optional<std::string> telemetry_path() {
  std::optional<std::string> folder = app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/telemetry.json";
}

std::uint64_t day_number(std::chrono::system_clock::time_point now) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // For example, 172800 seconds gives day 2.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds) / 86400;
}

}  // namespace kelvara::reports
