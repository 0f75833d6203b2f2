// Opening a terminal in a document's folder.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "defaults/env.h"

namespace kelvara::defaults {

inline constexpr const char* kNotFullPath = "This is not a full path.";
inline constexpr const char* kNoFolder = "This file has no folder.";
inline constexpr const char* kFolderGone = "This folder is gone.";
inline constexpr const char* kNoTerminal = "No terminal app was found.";
inline constexpr const char* kTerminalFailed = "Could not open a terminal. ";

// The folder itself, or the parent of the path's text.
Result<std::string> terminal_folder(const std::string& path);

struct TerminalStart {
  std::string program;            // absolute
  std::vector<std::string> argv;  // argv[0] is the candidate's name
};

// The first candidate found as an executable regular file in an absolute
// PATH item; a candidate found only without execute permission rejects.
Result<TerminalStart> find_terminal(const Env& env, const std::string& folder);

// The environment for children: without the bundle's variables, and under a
// bundle (`bundle_dir`, resolved) without list items inside it.
std::vector<std::string> child_environment(char** envp,
                                           const std::optional<std::string>& bundle_dir);

// Starts the terminal in the folder and watches for its end on the default
// main context; answers its process id.
Result<pid_t> open_terminal_in(const Env& env, const std::string& exe, const std::string& path);

}  // namespace kelvara::defaults
