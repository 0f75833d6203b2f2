/*
 * Keeps the page's key-to-text settings in memory and in one JSON file shared by every running
 * copy. The constructor loads the file. change() updates memory at once and keeps the latest text
 * or removal of each key in a queue. save_pending() swaps the queue out and merges it under a lock
 * file by reading, applying and rewriting the whole file, so keys written by other copies survive.
 * A failed save puts its batch back without overwriting keys changed since.
 */
#include "core/page_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/durable_file.h"
#include "base/json.h"
#include "base/os_error.h"
#include "core/data_folder.h"

namespace kelvara {
namespace {

// missing with empty bytes means an absent file that counts as no settings; bytes set to none
// means unreadable, and error says why.
struct FileText {
  bool missing = false;
  std::optional<std::string> bytes;  // none: unreadable
  std::string error;
};

FileText read_file(const std::string& path) {
  FileText out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is empty text rather than an error, so the first save creates the file.
    out.missing = errno == ENOENT;
    if (out.missing)
      out.bytes.emplace();
    else
      out.error = "Could not read " + path + ": " + os_error_text(errno);
    return out;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.error = "Could not read " + path + ": " + os_error_text(errno);
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The check runs after each chunk, so reading stops once the bytes pass 16 MiB (16u << 20 =
    // 16777216).
    if (bytes.size() > kPageSettingsLimit) {
      out.error = path + " is larger than a settings file can be.";
      ::close(fd);
      return out;
    }
  }
  ::close(fd);
  out.bytes = std::move(bytes);
  return out;
}

SettingTexts parse_texts(const std::string& bytes) {
  SettingTexts texts;
  auto json = parse_strict(bytes);
  // Text that does not hold a JSON object, including the empty text of a missing file, gives no
  // settings.
  if (!json || !json->is_object()) return texts;
  for (auto& [key, value] : json->items())
    if (value.is_string()) texts[key] = value.get<std::string>();
  return texts;
}

}  // namespace

std::optional<std::string> page_settings_path() {
  std::optional<std::string> folder = app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/page-settings.json";
}

std::optional<SettingTexts> read_page_settings(const std::string& path) {
  FileText file = read_file(path);
  if (!file.bytes) return std::nullopt;
  return parse_texts(*file.bytes);
}

std::string save_page_settings(const std::string& path, const std::vector<SettingChange>& changes) {
  // The lock spans the read and the write, so copies saving at the same time take turns instead of
  // overwriting each other.
  FileLock lock(path + ".lock");
  if (!lock.held()) return lock.error();
  FileText file = read_file(path);
  // An unreadable file is left untouched rather than replaced by this process's keys alone.
  if (!file.bytes) return file.error;
  SettingTexts texts = parse_texts(*file.bytes);
  for (const SettingChange& change : changes) {
    if (change.text)
      texts[change.key] = *change.text;
    else
      texts.erase(change.key);
  }
  Json out = Json::object();
  for (auto& [key, text] : texts) out[key] = text;
  auto bytes = dump_strict(out);
  if (!bytes) return "The settings could not be written: " + bytes.error;
  // The limit applies to the output too, so a save never writes a file that reading would refuse.
  if (bytes->size() > kPageSettingsLimit)
    return "The settings are larger than a settings file can be.";
  Result<Done> written = write_whole(path, *bytes);
  return written ? std::string() : written.error;
}

PageSettings::PageSettings(std::optional<std::string> path) : path_(std::move(path)) {
  // An unreadable file leaves the settings empty in memory.
  if (path_)
    if (std::optional<SettingTexts> texts = read_page_settings(*path_)) items_ = std::move(*texts);
}

void PageSettings::change(const std::vector<SettingChange>& changes) {
  std::lock_guard lock(queue_mutex_);
  for (const SettingChange& c : changes) {
    if (c.text)
      items_[c.key] = *c.text;
    else
      items_.erase(c.key);
    // The queue holds only the last change of each key: setting "a" and then removing it queues
    // just the removal.
    if (path_) queued_[c.key] = c.text;
  }
}

std::string PageSettings::save_pending() {
  if (!path_) return "There is no folder for the settings.";
  // Only one save runs at a time. The queue lock is held only for the swap, so change() never
  // waits on file I/O.
  std::lock_guard saving(save_mutex_);
  std::map<std::string, std::optional<std::string>> batch;
  {
    std::lock_guard lock(queue_mutex_);
    batch.swap(queued_);
  }
  // With nothing queued, the file is not touched.
  if (batch.empty()) return {};
  std::vector<SettingChange> changes;
  changes.reserve(batch.size());
  for (auto& [key, text] : batch) changes.push_back({key, text});
  std::string error = save_page_settings(*path_, changes);
  if (!error.empty()) {
    std::lock_guard lock(queue_mutex_);
    // If a save of "a" as "1" fails while change() has since queued "a" as "2", the queue keeps
    // "2".
    for (auto& [key, text] : batch) queued_.try_emplace(key, std::move(text));  // newer ones win
  }
  return error;
}

}  // namespace kelvara
