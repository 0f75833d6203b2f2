// Raw Brotli streams of the page files, made in parallel and reused from a
// cache keyed by the input's SHA-256.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kgen {

// One stream per input, same order. Every stream (new or cached) is decoded
// again and must give back the input exactly. An empty cache folder path
// turns the cache off.
std::vector<std::string> compress_all(const std::vector<std::string>& inputs,
                                      const std::filesystem::path& cache_dir);

}  // namespace kgen
