/*
 * Wraps kelvara::parse_strict so that its failures become a GenError naming the input: a reported
 * duplicate key gets its own message, and any other failure carries the reader's text.
 */
#include "strict_json.h"

#include "base/json.h"
#include "gen_error.h"

namespace kgen {

Json parse_strict(std::string_view text, const std::string& what) {
  auto read = kelvara::parse_strict(text);
  if (read) return std::move(*read);
  if (!read.error.duplicate_key.empty())
    throw GenError(what + " has the key \"" + read.error.duplicate_key + "\" twice");
  throw GenError(what + " is not valid JSON: " + read.error.text);
}

}  // namespace kgen
