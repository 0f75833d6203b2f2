// The page's settings (key to text, as the page's storage holds them) in one
// file that every running copy shares. Memory answers at once; the file takes
// each change by a locked read-modify-write, so copies never drop each
// other's keys.
#pragma once
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvara {

using SettingTexts = std::map<std::string, std::string>;

struct SettingChange {
  std::string key;
  std::optional<std::string> text;  // none: the key is removed
};

inline constexpr std::size_t kPageSettingsLimit = 16u << 20;

// <app data folder>/page-settings.json; none without a home.
std::optional<std::string> page_settings_path();

// The file's texts: empty when it is missing or holds no settings object,
// none when it exists but cannot be read (or is over the limit).
std::optional<SettingTexts> read_page_settings(const std::string& path);

// Under the lock file (path + ".lock"): reads the file, applies the changes
// and rewrites it whole. Answers "" or the reason nothing was written; a file
// that cannot be read is left as it is.
std::string save_page_settings(const std::string& path, const std::vector<SettingChange>& changes);

class PageSettings {
 public:
  // Loads the file (nothing to keep without a path).
  explicit PageSettings(std::optional<std::string> path);

  // The loaded texts with this process's changes. Owner thread only.
  const SettingTexts& items() const { return items_; }
  // Applies to memory now and queues for the file. Owner thread only.
  void change(const std::vector<SettingChange>& changes);

  // Writes everything queued so far; one save at a time, any thread. Answers
  // "" or the reason; what failed stays queued for the next save, behind
  // newer changes of the same keys.
  std::string save_pending();

 private:
  std::optional<std::string> path_;
  SettingTexts items_;
  std::mutex queue_mutex_;
  std::map<std::string, std::optional<std::string>> queued_;
  std::mutex save_mutex_;
};

}  // namespace kelvara
