// Helpers of the desktop-integration tests: a throw-away home with its XDG
// folders, files written with parents, and child processes (GLib's gio, the
// desktop tools, defaults-cli) run under that home's environment.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "defaults/env.h"
#include "docs_test_support.h"

namespace kelvara::test {

inline void put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  write_file(path, bytes);
}

// A home whose variables name only folders inside it: the real user's lists
// are never read or written.
struct XdgHome {
  TempDir dir;
  std::map<std::string, std::string> vars;
  XdgHome() {
    vars = {{"HOME", dir.path()},
            {"XDG_DATA_HOME", dir / "data"},
            {"XDG_CONFIG_HOME", dir / "cfg"},
            {"XDG_DATA_DIRS", dir / "sys"},
            {"XDG_CONFIG_DIRS", ""},
            {"XDG_CURRENT_DESKTOP", ""},
            {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  }
  std::string operator/(const std::string& name) const { return dir / name; }
  defaults::MapEnv env() const { return defaults::MapEnv(vars); }
  // A system data folder with the real MIME database after the test's own.
  void with_system_mime() { vars["XDG_DATA_DIRS"] = dir / "sys" + ":/usr/share"; }
};

struct Run {
  int status;
  std::string out;
};

// Runs argv with exactly the given environment; stdout captured.
inline Run run_with(const std::map<std::string, std::string>& vars,
                    const std::vector<std::string>& argv) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    std::vector<std::string> envs;
    for (const auto& [k, v] : vars) envs.push_back(k + "=" + v);
    envs.push_back("LANG=C.UTF-8");
    std::vector<char*> envp, args;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The desktop entry id GLib picks for a type under the home's environment.
inline std::string gio_default(const XdgHome& home, const std::string& type) {
  Run r = run_with(home.vars, {"gio", "mime", type});
  std::string first = r.out.substr(0, r.out.find('\n'));
  std::size_t colon = first.rfind(": ");
  return colon == std::string::npos ? "" : first.substr(colon + 2);
}

inline std::string defaults_cli() {
  return KELVARA_DEFAULTS_CLI;
}

// A desktop entry whose Exec names `program`.
inline void desktop_entry(const std::string& path, const std::string& program,
                          const std::string& mime = "") {
  put(path, "[Desktop Entry]\nType=Application\nName=T\nExec=\"" + program + "\" %F\n" +
                (mime.empty() ? "" : "MimeType=" + mime + "\n"));
}

}  // namespace kelvara::test
