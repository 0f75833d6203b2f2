// The built page folder: its files by key, and the hashes the policy needs.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kgen {

struct PageFile {
  std::string key;  // "/index.html", "/assets/app-abc123.js"
  std::string raw;
};

struct PageFolder {
  std::vector<PageFile> files;             // sorted by key
  std::vector<std::string> global_hashes;  // one per .js/.mjs file, in key order
  std::string index_inline_hash;           // of the single inline script of /index.html
};

// Throws GenError for an empty folder, a folder without index.html, or an
// index.html without exactly one inline script.
PageFolder read_page_folder(const std::filesystem::path& dist);

}  // namespace kgen
