// The name and extension of a document path, by path-parser rules.
#pragma once
#include <string>
#include <string_view>

namespace kelvara::docs {

// The last ordinary component (trailing "/" and "." ignored); the whole path
// for "/" or a path ending in "..".
std::string document_name(std::string_view path);

// Lower-cased text after the last "." of the name; "" for "..", a leading-dot
// name and a name without one.
std::string document_ext(std::string_view name);

}  // namespace kelvara::docs
