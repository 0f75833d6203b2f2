// The window icon as raw pixels.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>

namespace kgen {

// 32x32 RGBA, 8 bits per channel, not premultiplied, top row first.
std::array<std::uint8_t, 4096> decode_icon(const std::filesystem::path& png);

}  // namespace kgen
