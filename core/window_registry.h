// The program's windows by label. The label is the only name a window has:
// a duplicate is refused, and `on_empty` runs when the last window goes.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

template <class W>
class WindowRegistry {
 public:
  explicit WindowRegistry(std::function<void()> on_empty = {}) : on_empty_(std::move(on_empty)) {}

  void set_on_empty(std::function<void()> on_empty) { on_empty_ = std::move(on_empty); }

  // Null when the label is taken.
  W* add(std::string label, std::unique_ptr<W> window) {
    auto [it, added] = windows_.try_emplace(std::move(label), std::move(window));
    return added ? it->second.get() : nullptr;
  }

  // The entry taken out, or null when there was none.
  std::unique_ptr<W> remove(std::string_view label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return nullptr;
    std::unique_ptr<W> gone = std::move(it->second);
    windows_.erase(it);
    if (windows_.empty() && on_empty_) on_empty_();
    return gone;
  }

  W* find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  std::vector<W*> all() const {
    std::vector<W*> out;
    for (const auto& [label, window] : windows_) out.push_back(window.get());
    return out;
  }

  bool empty() const { return windows_.empty(); }

 private:
  std::map<std::string, std::unique_ptr<W>, std::less<>> windows_;
  std::function<void()> on_empty_;
};

}  // namespace kelvara
