// Sizes the document commands work within.
#pragma once
#include <cstddef>

namespace kelvara::docs {

// Bytes looked at for the text test.
inline constexpr std::size_t kTextProbe = 8192;
// The largest file read as text: 50 MB.
inline constexpr std::size_t kTextLimit = 50u * 1024 * 1024;

}  // namespace kelvara::docs
