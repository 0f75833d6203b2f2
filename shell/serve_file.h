// The local-file scheme (asset://localhost/<encoded path>) and the media
// responder share this handler.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http.h"

namespace kelvara {

inline constexpr std::uint64_t kMaxRangeAnswer = 1024000;
inline constexpr std::string_view kPageOrigin = "kelvara://localhost";

struct FileRequest {
  std::string method;                // "GET", "HEAD", "OPTIONS", ...
  std::string raw_path;              // as received, percent-encoded, leading "/"
  std::optional<std::string> range;  // the Range header
  bool cors = true;                  // false for the media responder
  std::vector<std::string> scope = {"**"};
};

// Blocking (realpath, stat, open, fstat): run on the blocking pool.
HttpAnswer serve_file(const FileRequest& request);

// Percent-decoding; false on a malformed escape.
bool percent_decode(std::string_view in, std::string& out);

}  // namespace kelvara
