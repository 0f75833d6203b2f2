// GET requests of the site's files: a total deadline, https only (redirects
// too, at most five), and a cap on the decoded answer.
#pragma once
#include <cstddef>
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
FetchResult fetch_site_file(const std::string& url, const std::string& name,
                            const FetchOptions& options);

}  // namespace kelvara::reports
