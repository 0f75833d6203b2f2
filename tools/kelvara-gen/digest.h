// SHA-256 in the two spellings the generator needs.
#pragma once
#include <string>
#include <string_view>

namespace kgen {

std::string sha256_hex(std::string_view bytes);

// "'sha256-" + base64 of the digest + "'", the form a policy source takes.
std::string csp_hash(std::string_view bytes);

}  // namespace kgen
