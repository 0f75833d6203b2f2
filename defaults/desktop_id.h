// The program's own desktop entry: its id as the association lists name it.
#pragma once
#include <optional>
#include <string>

#include "defaults/env.h"

namespace kelvara::defaults {

inline constexpr const char* kBundleEntryId = "kelvara.desktop";
inline constexpr const char* kInstallMessage =
    "Install Kelvara from its .deb or .rpm package to make it the default.";

// The running program's file, without the " (deleted)" an upgrade leaves;
// "" when the system cannot tell.
std::string running_executable();
std::string without_deleted_mark(std::string exe);

// The bundle file when the program runs from a valid bundle: APPIMAGE a
// regular file and APPDIR a folder that holds `exe`. A leaked APPIMAGE alone
// does not count.
std::optional<std::string> bundle_file(const Env& env, const std::string& exe);

// The first entry in the data folders' applications/ whose Exec names `exe`.
std::optional<std::string> find_desktop_file_by_exec(const Env& env, const std::string& exe);

std::optional<std::string> own_desktop_id(const Env& env, const std::string& exe);

}  // namespace kelvara::defaults
