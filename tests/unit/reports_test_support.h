// A private data folder and a recording capture sink for the report tests.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "reports/capture_task.h"
#include "reports/telemetry_store.h"
#include "test_support.h"

namespace kelvara::test {

// XDG_DATA_HOME and XDG_CONFIG_HOME point into a fresh temporary folder; the process forgets
// its remembered consent, and every body goes to `sent` instead of the network.
struct ReportsEnv {
  // Fresh folder made by mkdtemp; the destructor removes it whole, so every file a test writes
  // under it goes with it.
  std::string root;
  // Filled by the capture sink in the order bodies arrive; tests clear it between steps to count
  // what one call sent.
  std::vector<Json> sent;
  TestApp t;

  explicit ReportsEnv(bool with_key = true) {
    // mkdtemp rewrites the trailing six X characters in place, so the template must be a writable
    // array, not a pointer to a string literal.
    char dir[] = "/tmp/kelvara-reports-XXXXXX";
    root = mkdtemp(dir);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // Done after the environment points at the new folder, so consent remembered by an earlier
    // test cannot carry into this one.
    reports::forget_telemetry_memory();
    if (with_key) {
      t.context.settings.analytics_key = "kelvara-test-key";
      t.context.settings.analytics_host = "http://127.0.0.1:1";
    }
    t.context.package.version = SemVer{0, 2, 1, "", ""};
    // The sink captures this, so the object must stay where it is while the sink is set; the
    // destructor clears it first.
    reports::set_capture_sink([this](const Json& body) { sent.push_back(body); });
  }
  ~ReportsEnv() {
    // Cleared before anything else, so no body can reach sent while the object is going away.
    reports::set_capture_sink(nullptr);
    reports::forget_telemetry_memory();
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root);
  }
  std::string folder() const { return root + "/com.dornwick.kelvara"; }
  std::string file() const { return folder() + "/telemetry.json"; }
  std::string marker() const { return root + "/config/com.dornwick.kelvara/telemetry-off"; }
  void write_file(const std::string& bytes) const {
    std::filesystem::create_directories(folder());
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  std::optional<std::string> read_file() const {
    std::ifstream in(file(), std::ios::binary);
    // A missing file gives nullopt, which keeps it apart from a file that exists but is empty.
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Each recorded body is expected to carry a string event field.
    for (const Json& body : sent) out.push_back(body["event"].get<std::string>());
    return out;
  }
  Answer call(const std::string& name, Json args = Json::object()) {
    return t.call(name, std::move(args));
  }
};

}  // namespace kelvara::test
