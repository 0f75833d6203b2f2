// Process start: descriptors, signals, the launch paths, the saved executable.
#pragma once
#include <string>
#include <vector>

namespace kelvara {

// Opens /dev/null on each of fd 0, 1, 2 that is closed.
void fix_stdio();

// A do-nothing SIGPIPE handler (SA_RESTART): writes to a closed pipe fail with
// EPIPE, and every exec'd child starts with the default disposition.
void install_sigpipe_handler();

// Arguments after the program name that do not begin with "-", valid UTF-8,
// and name a regular file (links followed), a folder or nothing that can be
// examined (the page then says why it cannot open them), made absolute by
// joining the working folder lexically ($PWD when it names ".", else
// getcwd()); "." segments and doubled "/" dropped, ".." kept. Each argument
// that is not a regular file adds one line "kelvara: <argument>: <reason>"
// to `dropped`.
std::vector<std::string> launch_paths(int argc, char** argv,
                                      std::vector<std::string>* dropped = nullptr);
// `args` are the arguments without the program name.
std::vector<std::string> launch_paths(const std::vector<std::string>& args,
                                      std::vector<std::string>* dropped = nullptr);

// The running program's file, as /proc/self/exe names it.
std::string running_executable();

// Saved once at start: the executable to run again on restart ($APPIMAGE
// when running from a bundle).
std::string executable_for_restart();

}  // namespace kelvara
