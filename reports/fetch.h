// GET requests of the site's files: a total deadline, https only (redirects
// too, at most five), and a cap on the decoded answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvara::reports {

struct FetchOptions {
  long deadline_ms = 10000;
  std::size_t cap = 8 * 1024 * 1024;
};

struct FetchResult {
  bool ok;
  std::string text;  // the body, or why there is none
};

// `name` words the failures: "rss.xml answered 404 Not Found",
// "rss.xml is bigger than 8 MiB".
// `ca_file` is the tests' own authority; empty: the system's.
FetchResult fetch_site_file(const std::string& url, const std::string& name,
                            const FetchOptions& options, const std::string& ca_file = {});

// Plain http is taken only for the loopback stand-ins of the test profile.
bool loopback_http(const std::string& url);

// "8 MiB", "1 GiB", "100 bytes".
std::string size_text(std::uint64_t bytes);

// A libcurl handle with the rules every request shares: https only
// (redirects too, at most five), no signals; nullptr when none can be made.
void* new_request_handle(const std::string& url, const std::string& ca_file, char* error_buffer);

}  // namespace kelvara::reports
