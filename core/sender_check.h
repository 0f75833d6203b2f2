// Who may call: the view's token and its current address.
#pragma once
#include <string>
#include <string_view>

namespace kelvara {

// 128 random bits as 32 lower-case hex digits (getrandom).
std::string random_token();

bool tokens_equal(std::string_view a, std::string_view b);  // constant time

// Whether a view address is the program's own page.
bool is_page_uri(std::string_view uri);

}  // namespace kelvara
