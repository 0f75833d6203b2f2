// The content of telemetry.json: reading, writing and where it lives.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::reports {

struct Saved {
  std::optional<std::string> id;
  bool on = true;
  bool notice_seen = false;
  bool existing = false;
  std::optional<std::uint64_t> opened_on;
  bool operator==(const Saved&) const = default;
};

// Anything but one well-typed object without repeated keys reads as no record.
std::optional<Saved> parse_telemetry(std::string_view bytes);

// Pretty JSON in field order, no line feed at the end.
std::string save_telemetry(const Saved& record);

// <data folder>/telemetry.json, or nothing without a data folder.
std::optional<std::string> telemetry_path();

// Whole days since 1970-01-01 UTC; 0 before it.
std::uint64_t day_number(std::chrono::system_clock::time_point now);

}  // namespace kelvara::reports
