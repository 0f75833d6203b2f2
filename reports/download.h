// A large GET streamed to the caller: 30 s to connect, then aborted below
// 1 KiB/s for 60 s, no total deadline, no transfer compression, and a cap
// checked against the declared length before the body and on every chunk.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "reports/fetch.h"

namespace kelvara::reports {

struct DownloadOptions {
  std::uint64_t cap = std::uint64_t{1} << 30;
  std::string ca_file;  // tests' own authority; empty: the system's
  long connect_timeout_ms = 30000;
  long low_speed_bytes = 1024;
  long low_speed_seconds = 60;
  const std::atomic<bool>* stop = nullptr;  // set: the transfer ends
};

struct DownloadSink {
  // Once, when a 2xx answer begins; the length when it is declared.
  std::function<void(std::optional<std::uint64_t> length)> started;
  // Each chunk of the body; false ends the transfer with `failure`.
  std::function<bool(const char* data, std::size_t n)> chunk;
  std::string failure;  // set by `chunk` when it answers false
};

// `name` words the failures: "The download answered 404 Not Found",
// "The update is bigger than 1 GiB." comes from `too_big`.
FetchResult download(const std::string& url, const std::string& name, const std::string& too_big,
                     const DownloadOptions& options, DownloadSink& sink);

}  // namespace kelvara::reports
