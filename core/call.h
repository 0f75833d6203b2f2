// One command call from a page.
#pragma once
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"

namespace kelvara {

using Bytes = std::vector<unsigned char>;

struct Call {
  std::string name;
  std::variant<Json, Bytes> payload;           // arguments object, or a raw body
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string label;                           // calling window's label
};

}  // namespace kelvara
