// The one way the generator reports a refusal: main prints it and exits 1.
#pragma once
#include <stdexcept>
#include <string>

namespace kgen {

struct GenError : std::runtime_error {
  explicit GenError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace kgen
