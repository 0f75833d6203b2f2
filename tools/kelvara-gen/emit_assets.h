// assets.bin, assets.S and assets_index.cpp.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "page_files.h"

namespace kgen {

struct AssetSources {
  std::string blob;   // assets.bin
  std::string asm_s;  // assets.S
  std::string index;  // assets_index.cpp
};

// `streams[i]` is the Brotli stream of `page.files[i]`; `blob_path` is the
// absolute path the .S file includes.
AssetSources emit_assets(const PageFolder& page, const std::vector<std::string>& streams,
                         const std::filesystem::path& blob_path);

}  // namespace kgen
