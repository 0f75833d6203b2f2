/*
 * Loads a built page folder into memory and derives the hashes its policy needs. read_page_folder
 * walks the folder recursively, keeps regular files under slash-prefixed generic keys and sorts
 * them by key. It then requires /index.html to carry exactly one inline script, whose
 * newline-normalised text is hashed, while every .js or .mjs file is hashed raw, in key order.
 */
#include "page_files.h"

#include <algorithm>

#include "digest.h"
#include "files.h"
#include "gen_error.h"
#include "inline_script.h"

namespace kgen {
namespace {

// Suffix test on the key: "/a.mjs" matches through the second check, while "/a.json" fails both,
// since its last three characters are "son".
bool is_script(const std::string& key) {
  auto ends = [&](std::string_view s) {
    return key.size() >= s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".js") || ends(".mjs");
}

}  // namespace

PageFolder read_page_folder(const std::filesystem::path& dist) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error code absorbs filesystem errors, so a missing path and an unreadable one both take
  // the "does not exist" branch.
  if (!fs::is_directory(dist, ec))
    throw GenError("the page folder " + dist.string() + " does not exist");
  PageFolder page;
  // Symlinked directories are followed, so their files appear under the link's path; anything that
  // is not a regular file is skipped below.
  for (auto it =
           fs::recursive_directory_iterator(dist, fs::directory_options::follow_directory_symlink);
       it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    // Taken relative to dist in generic form, so nested files get '/'-joined keys such as
    // "/assets/app.js" on any platform.
    std::string rel = fs::relative(it->path(), dist).generic_string();
    page.files.push_back({"/" + rel, read_file(it->path())});
  }
  if (page.files.empty()) throw GenError("the page folder " + dist.string() + " is empty");
  // Sorting makes the order of files, and so of global_hashes, independent of the order of
  // directory iteration.
  std::sort(page.files.begin(), page.files.end(),
            [](const PageFile& a, const PageFile& b) { return a.key < b.key; });

  auto index = std::find_if(page.files.begin(), page.files.end(),
                            [](const PageFile& f) { return f.key == "/index.html"; });
  if (index == page.files.end())
    throw GenError("the page folder " + dist.string() + " has no index.html");
  std::vector<std::string> scripts = inline_scripts(index->raw);
  if (scripts.size() != 1)
    throw GenError("index.html must hold exactly one inline script, it holds " +
                   std::to_string(scripts.size()));
  // Newlines are normalised before the inline script is hashed, while the external scripts below
  // are hashed byte for byte.
  page.index_inline_hash = csp_hash(normalise_newlines(scripts.front()));

  for (const PageFile& f : page.files)
    if (is_script(f.key)) page.global_hashes.push_back(csp_hash(f.raw));
  return page;
}

}  // namespace kgen
