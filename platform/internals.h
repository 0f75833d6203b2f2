// The top-frame user script, embedded at build time.
#pragma once
#include <string_view>

namespace kelvara {
std::string_view internals_script();
}
