/*
 * Turns command-line arguments into absolute paths for the window to open, with a message for each
 * argument that is dropped or flagged. Options and names that are not UTF-8 are dropped. Relative
 * names are joined lexically onto the working folder, which is looked up at most once. Paths that
 * fail stat, or that name a directory, still go on so the window can show the reason. Other files
 * that are not regular are dropped.
 */
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "base/os_error.h"
#include "base/utf8.h"
#include "core/process_start.h"

namespace kelvara {
namespace {

// Equal device and inode numbers mean one folder under two spellings; if either stat fails, the
// answer is false.
bool same_folder(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The working folder as the user spelled it when $PWD still names it.
std::optional<std::string> working_folder() {
  const char* pwd = std::getenv("PWD");
  // $PWD keeps the user's spelling through symlinks, but only when it is absolute and still names
  // ".".
  if (pwd && pwd[0] == '/' && same_folder(pwd, ".")) return std::string(pwd);
  std::string buffer(4096, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) {
      std::string out(buffer.c_str());
      // A getcwd result that is not absolute is treated as no folder.
      if (!out.empty() && out[0] == '/') return out;
      return std::nullopt;
    }
    if (errno != ERANGE) return std::nullopt;
    // The buffer grows on ERANGE from 4096 to 8192, then 16384 and so on, until the path fits.
    buffer.resize(buffer.size() * 2);
  }
}

// Lexical join: "." segments and empty segments go, ".." stays.
std::string join(const std::string& folder, const std::string& relative) {
  // "/home/u" joined with "./a//b/" gives "/home/u/a/b". The trailing slash is lost here, and
  // "/home/u/../x" keeps its "..".
  std::string whole = folder + "/" + relative;
  std::string out;
  std::size_t i = 0;
  while (i <= whole.size()) {
    std::size_t slash = whole.find('/', i);
    if (slash == std::string::npos) slash = whole.size();
    std::string_view segment(whole.data() + i, slash - i);
    if (!segment.empty() && segment != ".") {
      out += '/';
      out += segment;
    }
    i = slash + 1;
  }
  // Joining "/" with "." leaves no segment, so the result falls back to "/".
  return out.empty() ? "/" : out;
}

}  // namespace

std::vector<std::string> launch_paths(const std::vector<std::string>& args,
                                      std::vector<std::string>* dropped) {
  std::vector<std::string> out;
  // An empty outer value means the folder was not looked up yet; an empty inner value means the
  // lookup failed and will not be retried.
  std::optional<std::optional<std::string>> folder;  // looked up once, when needed
  auto drop = [&](const std::string& arg, const std::string& reason) {
    if (dropped) dropped->push_back("kelvara: " + arg + ": " + reason);
  };
  for (const std::string& arg : args) {
    // Any leading "-" is refused, a lone "-" included.
    if (!arg.empty() && arg[0] == '-') {
      drop(arg, "Unknown option (write ./" + arg + " to open a file of that name)");
      continue;
    }
    if (!valid_utf8(arg)) {
      drop(arg, "Name is not valid UTF-8");
      continue;
    }
    std::string absolute = arg;
    if (arg.empty() || arg[0] != '/') {
      // Only relative names ever need the folder, and only the first one looks it up.
      if (!folder) folder = working_folder();
      if (!*folder) {
        drop(arg, "The working folder cannot be found");
        continue;
      }
      // join drops a trailing slash, which the next step restores.
      absolute = join(**folder, arg);
      // "a.txt/" is not "a.txt".
      if (arg.ends_with('/') && absolute != "/") absolute += '/';
    }
    // A path that cannot be opened still goes on, so the window names it
    // with the reason; an empty one would name the working folder.
    struct stat st;
    // stat uses the argument as given, so relative names resolve against the real working folder.
    if (::stat(arg.c_str(), &st) != 0) {
      drop(arg, os_error_wording(errno));
      // An empty argument is not passed on, because its joined path would be the working folder
      // itself.
      if (!arg.empty()) out.push_back(absolute);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      drop(arg, "Is a directory");
      out.push_back(absolute);
      continue;
    }
    // Sockets, FIFOs and devices are dropped without being passed on.
    if (!S_ISREG(st.st_mode)) {
      drop(arg, "Not a regular file");
      continue;
    }
    // A relative name reaching here was joined above, so the folder is known.
    out.push_back(arg[0] == '/' ? arg : join(**folder, arg));
  }
  return out;
}

// argv[0] is the program itself and is skipped.
std::vector<std::string> launch_paths(int argc, char** argv, std::vector<std::string>* dropped) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return launch_paths(args, dropped);
}

}  // namespace kelvara
