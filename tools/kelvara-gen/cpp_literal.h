// C++ source spellings of strings.
#pragma once
#include <string>
#include <string_view>

namespace kgen {

// An ordinary string literal; bytes outside printable ASCII as octal escapes.
std::string cpp_quoted(std::string_view text);

// A literal holding exactly these bytes: a raw string literal with a
// delimiter that does not occur in the text, or, when the compiler would
// rewrite a byte inside a raw literal (CR, NUL), an escaped literal.
std::string exact_literal(std::string_view text);

}  // namespace kgen
