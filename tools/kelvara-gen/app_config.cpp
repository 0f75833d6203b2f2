/*
 * Turns the parsed configuration document into an AppConfig, checking each field's type as it goes
 * and throwing GenError at the first mismatch. Small helpers look up a key in an object and read a
 * text, a non-negative integer, a boolean or a list of texts, each with a fallback for an absent
 * key. read_app_config walks the sections in a fixed order: the top-level names, build,
 * app.windows, app.security, bundle and plugins.updater. It checks the updater public key before
 * returning.
 */
#include "app_config.h"

#include "base/minisign_key.h"
#include "gen_error.h"

namespace kgen {
namespace {

// Answers null both when obj is not an object and when the key is absent, so callers can chain
// lookups through optional sections without checking types first.
const Json* at(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// where is a dotted prefix such as "app.windows[]." joined to the key in messages. A null fallback
// makes the key required; an empty-text fallback makes it optional and yields "".
std::string text(const Json& obj, const char* key, const std::string& where, const char* fallback) {
  const Json* v = at(obj, key);
  if (!v) {
    if (fallback) return fallback;
    throw GenError("the configuration needs " + where + key);
  }
  if (!v->is_string()) throw GenError("the configuration's " + where + key + " must be a text");
  return v->get<std::string>();
}

// Negative values and non-integers such as 800.5 are refused; the message always names a window
// field, since only window sizes are read this way.
long long integer(const Json& obj, const char* key, long long fallback) {
  const Json* v = at(obj, key);
  if (!v) return fallback;
  if (!v->is_number_integer() || v->get<long long>() < 0)
    throw GenError(std::string("the window's ") + key + " must be a whole number");
  return v->get<long long>();
}

bool flag(const Json& obj, const char* key, bool fallback, const std::string& where) {
  const Json* v = at(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean())
    throw GenError("the configuration's " + where + key + " must be true or false");
  return v->get<bool>();
}

// A null v, meaning an absent key, gives an empty list; a single non-text element refuses the
// whole list.
std::vector<std::string> texts(const Json* v, const std::string& where) {
  std::vector<std::string> out;
  if (!v) return out;
  if (!v->is_array()) throw GenError("the configuration's " + where + " must be a list of texts");
  for (const Json& s : *v) {
    if (!s.is_string()) throw GenError("the configuration's " + where + " must be a list of texts");
    out.push_back(s.get<std::string>());
  }
  return out;
}

}  // namespace

AppConfig read_app_config(const Json& doc) {
  if (!doc.is_object()) throw GenError("the configuration must be a JSON object");
  AppConfig c;
  c.product_name = text(doc, "productName", "", nullptr);
  c.main_binary_name = text(doc, "mainBinaryName", "", nullptr);
  c.version = text(doc, "version", "", nullptr);
  // The version is kept as written and also parsed, so both spellings reach the output.
  c.semver = parse_version(c.version);
  c.identifier = text(doc, "identifier", "", nullptr);

  // Stands in for an absent section so text() takes its fallback instead of throwing; static so
  // the reference stays valid.
  static const Json kEmpty = Json::object();
  const Json* build = at(doc, "build");
  c.dev_url = text(build ? *build : kEmpty, "devUrl", "build.", "");
  c.frontend_dist = text(build ? *build : kEmpty, "frontendDist", "build.", "");

  const Json* app = at(doc, "app");
  const Json* windows = app ? at(*app, "windows") : nullptr;
  if (windows && !windows->is_array())
    throw GenError("the configuration's app.windows must be a list");
  if (windows) {
    for (const Json& w : *windows) {
      if (!w.is_object()) throw GenError("each of app.windows must be an object");
      Window win;
      // A window without a label defaults to "main", so a config whose only window has no label
      // still passes the main-window check below.
      win.label = text(w, "label", "app.windows[].", "main");
      win.url = text(w, "url", "app.windows[].", "index.html");
      // The title falls back to the product name, which is why product_name must be read before
      // the windows.
      win.title = text(w, "title", "app.windows[].", c.product_name.c_str());
      win.width = integer(w, "width", 800);
      win.height = integer(w, "height", 600);
      win.min_width = integer(w, "minWidth", 0);
      win.min_height = integer(w, "minHeight", 0);
      win.create = flag(w, "create", true, "app.windows[].");
      win.drag_drop_enabled = flag(w, "dragDropEnabled", true, "app.windows[].");
      c.windows.push_back(std::move(win));
    }
  }
  // Duplicate labels are not refused; one window labelled main is enough. An absent or empty
  // app.windows fails here.
  bool has_main = false;
  for (const Window& w : c.windows) has_main = has_main || w.label == "main";
  if (!has_main) throw GenError("the configuration has no window labelled \"main\"");

  const Json* security = app ? at(*app, "security") : nullptr;
  // Each directive is kept as a name and sources pair, in the JSON object's iteration order.
  if (const Json* csp = security ? at(*security, "csp") : nullptr) {
    if (!csp->is_object()) throw GenError("the configuration's app.security.csp must be an object");
    for (const auto& [name, sources] : csp->items()) {
      if (!sources.is_string())
        throw GenError("the policy directive " + name + " must be one text of sources");
      c.csp.emplace_back(name, sources.get<std::string>());
    }
  }
  if (security) {
    c.dangerous_disable_asset_csp_modification =
        texts(at(*security, "dangerousDisableAssetCspModification"),
              "app.security.dangerousDisableAssetCspModification");
    // assetProtocol gets no type check: if it is not an object, at() answers null for both keys,
    // so enable stays false and scope stays empty.
    if (const Json* ap = at(*security, "assetProtocol")) {
      c.asset_protocol_enable = flag(*ap, "enable", false, "app.security.assetProtocol.");
      c.asset_protocol_scope = texts(at(*ap, "scope"), "app.security.assetProtocol.scope");
    }
  }

  const Json* bundle = at(doc, "bundle");
  c.bundle_icon = texts(bundle ? at(*bundle, "icon") : nullptr, "bundle.icon");
  c.description = text(bundle ? *bundle : kEmpty, "shortDescription", "bundle.", "");

  const Json* plugins = at(doc, "plugins");
  const Json* updater = plugins ? at(*plugins, "updater") : nullptr;
  // The updater block is rebuilt with exactly the keys endpoints, pubkey and windows, even when
  // plugins.updater is absent: then they hold an empty list, an empty text and an empty object.
  c.updater = Json::object();
  c.updater["endpoints"] =
      Json(texts(updater ? at(*updater, "endpoints") : nullptr, "plugins.updater.endpoints"));
  c.updater["pubkey"] = text(updater ? *updater : kEmpty, "pubkey", "plugins.updater.", "");
  // A bad key would only show as every install failing.
  if (const std::string key = c.updater["pubkey"]; !key.empty()) {
    std::string why;
    if (!kelvara::decode_minisign_key(key, &why))
      throw GenError("the updater's public key is not a minisign public key: " + why);
  }
  const Json* uw = updater ? at(*updater, "windows") : nullptr;
  // windows is copied as given, with no type check.
  c.updater["windows"] = uw ? *uw : Json::object();
  return c;
}

}  // namespace kgen
