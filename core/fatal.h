// The process's one fatal-error path.
#pragma once
#include <atomic>
#include <source_location>
#include <string_view>

namespace kelvara {

using FatalHook = void (*)(std::string_view text, const char* thread,
                           const std::source_location& where);

// Filled later by crash capture; called before the message is written.
void set_fatal_hook(FatalHook hook);

// Runs the hook, writes one stderr line naming the thread, file:line:column
// and the text, then aborts.
[[noreturn]] void fatal(std::string_view text,
                        const std::source_location& where = std::source_location::current());

// The calling thread's name ("main" for the process's first thread).
std::string current_thread_name();

// Installs std::set_terminate → fatal.
void install_terminate_handler();

}  // namespace kelvara
