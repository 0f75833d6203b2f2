/*
 * Reads whole files as bytes, and writes outputs through a temporary file and a rename, skipping
 * the write when the content is unchanged.
 */
#include "files.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "gen_error.h"

namespace kgen {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GenError("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) throw GenError("cannot read " + path.string());
  return std::move(out).str();
}

bool write_if_changed(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    // If the old file cannot be read back, it is rewritten rather than reported.
    if (in && old.view() == bytes) return false;
  }
  std::filesystem::path tmp = path;
  static std::atomic<unsigned> serial{0};  // threads of one run may write at once
  // The process id and a per-process counter keep temporary names apart, e.g. out.bin.tmp-4242-0
  // then -1, so parallel writers never share one.
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close() flushes, so checking the stream after it also catches flush failures.
    if (!out) {
      std::filesystem::remove(tmp, ec);
      throw GenError("cannot write " + tmp.string());
    }
  }
  // rename replaces path in one step, so readers see the old or the new bytes, never a partial
  // file.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw GenError("cannot replace " + path.string());
  }
  return true;
}

}  // namespace kgen
