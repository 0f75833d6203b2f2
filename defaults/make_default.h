// Making the program the default application for picked extensions.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "defaults/env.h"
#include "defaults/groups.h"

namespace kelvara::defaults {

inline constexpr const char* kNoHome = "No home folder is known, so nothing was changed.";
inline constexpr const char* kNoFileType = "This system has no file type for these extensions.";
inline constexpr const char* kBadExecPath =
    "The program's file name cannot be written into a desktop entry.";

// Lower-cased, kept when a group lists them, adjacent repeats merged.
std::vector<std::string> requested_extensions(const std::vector<std::string>& exts,
                                              const std::vector<FileTypeGroupSpec>& groups);

// A type fit to stand in an association list.
bool valid_mime_type(const std::string& type);

// The Exec value's program path, escaped by the desktop-entry rules; nothing
// for a path with a control character or one that is not UTF-8.
std::optional<std::string> desktop_exec_path(const std::string& path);

// The bundle's desktop entry text: the old entry's MimeType pieces followed
// by the new types.
std::string bundle_entry_text(const std::string& old_text, const std::string& exec_path,
                              const std::vector<std::string>& types);

// {done, kept, reason}, or the rejection text. `exts` as requested_extensions
// gives them.
Result<Json> make_default_worker(const Env& env, const std::string& exe,
                                 const std::vector<std::string>& exts);

}  // namespace kelvara::defaults
