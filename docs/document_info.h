// What stat_document answers about a path.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "base/json.h"

namespace kelvara::docs {

struct DocumentInfo {
  std::string path;  // as the page gave it
  std::string name;
  std::string ext;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  bool is_text = true;
};

// Milliseconds since the epoch; 0 before it.
std::uint64_t modified_ms(const struct stat& st);

DocumentInfo document_info(std::string path, const struct stat& st, bool is_text);

// Keys in the order path, name, ext, size, modified, isText.
Json to_json(const DocumentInfo& info);

}  // namespace kelvara::docs
