// Code points of text that is already valid UTF-8, and back.
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

std::u32string code_points(std::string_view valid_utf8);
void append_utf8(std::string& out, char32_t c);

}  // namespace kelvara
