// The document commands: what a path is, a text document's content, a saved
// copy of a container's part, and a file's change time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "docs/document_info.h"
#include "core/dispatch.h"

namespace kelvara::docs {

Result<DocumentInfo> stat_document(const std::string& path);
Result<std::string> read_text(const std::string& path);
std::optional<std::uint64_t> document_modified(const std::string& path);

// Adds the commands below to the table.
void register_commands(CommandTable& table);

// Command bodies.
void stat_document_command(App&, const Call&, const Reply&);
void read_text_command(App&, const Call&, const Reply&);
void save_part_command(App&, const Call&, const Reply&);
void document_modified_command(App&, const Call&, const Reply&);

}  // namespace kelvara::docs
