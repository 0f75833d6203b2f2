/*
 * Checks a path against scope patterns twice: once as asked, after a lexical clean-up, and once as
 * resolved. The path is admitted only when both forms match.
 */
#include "core/file_scope.h"

#include <algorithm>

#include "core/permissions.h"

namespace kelvara {
namespace {

// Drops empty and "." steps but keeps "..". For example, "a//./b/" becomes "/a/b", and an empty or
// all-slash path becomes "/".
std::string lexical(std::string_view path) {
  std::string out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view step = path.substr(i, slash - i);
    if (!step.empty() && step != ".") {
      out += '/';
      out += step;
    }
    i = slash + 1;
  }
  return out.empty() ? "/" : out;
}

bool matches(const std::vector<std::string>& scope, std::string_view path) {
  return std::any_of(scope.begin(), scope.end(),
                     [&](const std::string& p) { return path_scope_match(p, path); });
}

}  // namespace

bool in_file_scope(const std::vector<std::string>& scope, std::string_view asked,
                   std::string_view real) {
  return matches(scope, lexical(asked)) && matches(scope, real);
}

}  // namespace kelvara
