// Which offered file types the program already opens by default, read from
// the freedesktop association lists.
#pragma once
#include <string>
#include <vector>

#include "base/json.h"
#include "defaults/env.h"
#include "defaults/groups.h"

namespace kelvara::defaults {

// Every list GLib consults, in its order.
std::vector<std::string> mimeapps_search_list(const Env& env);

// Whether `id` is the default for `type` in the first list that decides.
bool is_default_for(const std::string& type, const std::vector<std::string>& texts,
                    const std::string& id);

// One flag per extension, in order.
std::vector<bool> file_types_worker(const Env& env, const std::string& exe,
                                    const std::vector<std::string>& exts);

// The answer of file_types: {how, asksEach, blocked, groups}.
Json default_apps_state(const Env& env, const std::string& exe,
                        const std::vector<FileTypeGroupSpec>& groups);

}  // namespace kelvara::defaults
