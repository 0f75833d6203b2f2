// The file name of a saved part: read from the percent-encoded "x-name"
// header, then cleaned so it is one harmless path component.
#pragma once
#include <string>
#include <string_view>

namespace kelvara::docs {

// "" when the header is absent or holds anything but visible ASCII and tabs.
std::string name_from_header(const std::string* value);

// The last component, trimmed, without control, bidirectional control and
// reserved characters, cut to 255 bytes keeping its extension; "file" when
// nothing (or only full stops) is left.
std::string clean_part_name(std::string_view decoded);

}  // namespace kelvara::docs
