/*
 * Splits a path into its document name and lower-cased extension; document_info calls the first on
 * the decoded path and the second on the name it returns.
 */
#include "docs/document_name.h"

#include "base/lower_case.h"
#include "base/utf8.h"

namespace kelvara::docs {

std::string document_name(std::string_view path) {
  std::string_view last;
  bool any = false;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      last = part;
      any = true;
    }
    start = end + 1;
  }
  // Example: "a/b/" gives "b"; "/" has no ordinary part and "x/.." ends in "..", so both return
  // the whole path.
  if (!any || last == "..") return std::string(path);
  return std::string(last);
}

std::string document_ext(std::string_view name) {
  if (name == "..") return "";
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "";
  return unicode_lower(decode_lossy(std::string(name.substr(dot + 1))));
}

}  // namespace kelvara::docs
