// kelvara-gen: turns the configuration, the permission table, the built page
// and the icon into the sources of the compiled-in application context.
//
//   kelvara-gen --config FILE --acl FILE --dist DIR --icon PNG --internals JS
//               --settings FILE --out DIR [--cache DIR]
//   kelvara-gen --commands FILE --types FILE
//
// Every output is rewritten only when its bytes change.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "acl.h"
#include "app_config.h"
#include "brotli_pack.h"
#include "command_table.h"
#include "emit_assets.h"
#include "emit_command_types.h"
#include "emit_context.h"
#include "files.h"
#include "gen_error.h"
#include "icon.h"
#include "page_files.h"
#include "strict_json.h"

namespace fs = std::filesystem;

namespace {

// "key=value" lines; a missing key reads as empty.
kgen::Settings read_settings(const fs::path& path) {
  // Lines split on LF only, so a CR before it stays in the value. A line counts only with an '='
  // and is skipped if it starts with '#'. The key ends at the first '=', so "a=b=c" sets a to
  // "b=c", and a later duplicate key overwrites an earlier one.
  kgen::Settings out;
  std::string text = kgen::read_file(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (size_t eq = line.find('='); eq != std::string::npos && line[0] != '#')
      out[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return out;
}

int run(int argc, char** argv) {
  std::map<std::string, std::string> args;
  // Arguments come strictly as --name value pairs; a lone flag or a word without -- is refused,
  // and a repeated name keeps its last value.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0 || i + 1 >= argc) throw kgen::GenError("bad argument " + a);
    args[a.substr(2)] = argv[++i];
  }
  // --commands selects the second mode, which writes only the TypeScript types and ignores every
  // other argument.
  if (args.count("commands")) {
    if (!args.count("types")) throw kgen::GenError("missing --types");
    const kgen::CommandTable table = kgen::read_command_table(
        kgen::parse_strict(kgen::read_file(args["commands"]), "commands.json"));
    const fs::path types = fs::absolute(args["types"]);
    fs::create_directories(types.parent_path());
    kgen::write_if_changed(types, kgen::emit_command_types(table));
    return 0;
  }
  for (const char* need : {"config", "acl", "dist", "icon", "internals", "settings", "out"})
    if (!args.count(need)) throw kgen::GenError(std::string("missing --") + need);

  // The configuration text is kept as read so it can be emitted verbatim later, besides being
  // parsed.
  const std::string config_text = kgen::read_file(args["config"]);
  const kgen::AppConfig config =
      kgen::read_app_config(kgen::parse_strict(config_text, "the configuration"));
  const kgen::Acl acl =
      kgen::read_acl(kgen::parse_strict(kgen::read_file(args["acl"]), "acl.json"));
  const kgen::Settings settings = read_settings(args["settings"]);
  // All inputs are read and checked before any output is written, so a refusal leaves the output
  // folder untouched.
  const auto icon = kgen::decode_icon(args["icon"]);
  const std::string internals = kgen::read_file(args["internals"]);
  const kgen::PageFolder page = kgen::read_page_folder(args["dist"]);

  std::vector<std::string> raw;
  raw.reserve(page.files.size());
  // The raw bytes are copied in page order, so streams[i] lines up with page.files[i] as
  // emit_assets expects.
  for (const auto& f : page.files) raw.push_back(f.raw);
  const auto streams =
      kgen::compress_all(raw, args.count("cache") ? fs::path(args["cache"]) : fs::path());

  // Made absolute because assets.S includes the blob by this path.
  const fs::path out = fs::absolute(args["out"]);
  fs::create_directories(out);
  const kgen::AssetSources assets = kgen::emit_assets(page, streams, out / "assets.bin");
  kgen::write_if_changed(out / "assets.bin", assets.blob);
  kgen::write_if_changed(out / "assets.S", assets.asm_s);
  kgen::write_if_changed(out / "assets_index.cpp", assets.index);
  kgen::write_if_changed(out / "app_context.cpp",
                         kgen::emit_app_context(config, acl, icon, settings));
  kgen::write_if_changed(
      out / "config_text.cpp",
      kgen::emit_text_function("core/app_context.h", "kelvara::config_text", config_text));
  kgen::write_if_changed(
      out / "internals_js.cpp",
      kgen::emit_text_function("platform/internals.h", "kelvara::internals_script", internals));
  return 0;
}

}  // namespace

// Any exception, GenError or not, is printed after the tool's name and ends the run with status 1.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvara-gen: %s\n", e.what());
    return 1;
  }
}
