// Which files documents may be read from: the local-file scheme and the
// text command share it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// Every path but one with a component that begins with ".".
inline const std::vector<std::string> kDocumentScope = {"**"};

// Whether both the path asked for ("." and empty steps dropped) and its
// real path match a scope pattern: a hidden name on either side, a link
// among them, is outside.
bool in_file_scope(const std::vector<std::string>& scope, std::string_view asked,
                   std::string_view real);

}  // namespace kelvara
