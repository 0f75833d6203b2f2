/*
 * Builds the answer stat_document gives for a path. The path is decoded lossily, and the name and
 * extension are derived from it. Size and change time come from the stat record, and to_json
 * writes each field under its page key.
 */
#include "docs/document_info.h"

#include "base/utf8.h"
#include "docs/document_name.h"

namespace kelvara::docs {

std::uint64_t modified_ms(const struct stat& st) {
  if (st.st_mtim.tv_sec < 0) return 0;
  // Example: 12 s and 345678901 ns give 12000 + 345 = 12345 ms; the sub-millisecond rest is
  // dropped.
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1000000;
}

DocumentInfo document_info(std::string path, const struct stat& st, bool is_text) {
  DocumentInfo info;
  info.path = decode_lossy(std::move(path));
  info.name = document_name(info.path);
  info.ext = document_ext(info.name);
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.modified = modified_ms(st);
  info.is_text = is_text;
  return info;
}

Json to_json(const DocumentInfo& info) {
  Json out = Json::object();
  out["path"] = info.path;
  out["name"] = info.name;
  out["ext"] = info.ext;
  out["size"] = info.size;
  out["modified"] = info.modified;
  out["isText"] = info.is_text;
  return out;
}

}  // namespace kelvara::docs
