// The page's typed command list: a TypeScript module of types only.
#pragma once
#include <string>

#include "command_table.h"

namespace kgen {

std::string emit_command_types(const CommandTable& table);

}  // namespace kgen
