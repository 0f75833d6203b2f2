/*
 * Reads the file-type groups from the configuration's bundle.fileAssociations array. The reading
 * is all or nothing: one bad entry empties the whole result. An entry is bad if it is not an
 * object, lacks an ext array, has a non-string extension, or has a name, mimeType or role that is
 * neither a string nor null. Extensions are lower-cased, and a group without a name is labelled by
 * joining its extensions.
 */
#include "defaults/groups.h"

#include "base/json.h"
#include "base/lower_case.h"
#include "core/app_context.h"

namespace kelvara::defaults {
namespace {

bool text_or_null(const Json& entry, const char* key) {
  auto it = entry.find(key);
  // An absent key is accepted, as are a string and null.
  return it == entry.end() || it->is_string() || it->is_null();
}

}  // namespace

std::vector<FileTypeGroupSpec> groups_from_config(std::string_view text) {
  // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
  Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return {};
  auto bundle = doc.find("bundle");
  if (bundle == doc.end() || !bundle->is_object()) return {};
  auto list = bundle->find("fileAssociations");
  if (list == bundle->end() || !list->is_array()) return {};
  std::vector<FileTypeGroupSpec> groups;
  for (const Json& entry : *list) {
    if (!entry.is_object()) return {};
    auto exts = entry.find("ext");
    if (exts == entry.end() || !exts->is_array()) return {};
    if (!text_or_null(entry, "name") || !text_or_null(entry, "mimeType") ||
        !text_or_null(entry, "role"))
      return {};
    FileTypeGroupSpec group;
    for (const Json& ext : *exts) {
      if (!ext.is_string()) return {};
      group.exts.push_back(unicode_lower(ext.get_ref<const std::string&>()));
    }
    auto name = entry.find("name");
    if (name != entry.end() && name->is_string()) {
      group.label = name->get<std::string>();
    } else {
      for (std::size_t i = 0; i < group.exts.size(); ++i)
        group.label += (i == 0 ? "" : ", ") + group.exts[i];
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

const std::vector<FileTypeGroupSpec>& file_type_groups() {
  // The static local is parsed on the first call, with initialisation safe across threads, and
  // never read again.
  static const std::vector<FileTypeGroupSpec> groups = groups_from_config(config_text());
  return groups;
}

}  // namespace kelvara::defaults
