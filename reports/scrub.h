// Removes paths and user names from texts that leave the machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::reports {

std::string scrub(std::string_view text, const std::vector<std::string>& paths);

}  // namespace kelvara::reports
