// Unicode white space, trimming and cutting of texts that leave the machine.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara::reports {

bool is_white_space(char32_t c);

// Decodes the scalar value at text[i], setting *length to its byte count; an
// ill-formed byte decodes as itself with length 1.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t* length);

std::string_view trim_white_space(std::string_view text);

// The first `count` scalar values (the whole text when shorter).
std::string first_chars(std::string_view text, std::size_t count);

std::size_t char_count(std::string_view text);

}  // namespace kelvara::reports
