/*
 * Reads the update feed text into an Offer, or into nothing when no newer build exists for this
 * platform. read_feed parses with a callback that keeps a stack of open objects and arrays. It
 * classifies each object as the root, the platforms map, a platform entry or other, and records
 * the first own field repeated within one. After parsing it checks the field types and compares
 * the offered version with the current one. It then picks the entry for rules.platform and
 * requires an https url unless loopback http is allowed.
 */
#include "updater/feed.h"

#include <set>
#include <vector>

#include "reports/fetch.h"
#include "updater/semver.h"

namespace kelvara::updater {
namespace {

using R = Result<std::optional<Offer>>;

// Root is the top object, Platforms the object under root's "platforms" key and Entry an object
// inside that; everything else, arrays included, is Other.
enum class Level { Root, Platforms, Entry, Other };

// One frame per open object or array; the set of keys finds repeats, and last_key tells a child
// object which key it was given under.
struct Open {
  Level level;
  bool object;
  std::set<std::string> keys;
  std::string last_key;
};

// Only these names count as repeats: "url" twice in an Entry does, "url" twice in the Root does
// not.
bool own_field(Level level, const std::string& key) {
  if (level == Level::Root)
    return key == "version" || key == "notes" || key == "pub_date" || key == "platforms";
  return level == Level::Entry && (key == "url" || key == "signature");
}

R unreadable(const std::string& detail) {
  return R::fail("The update feed can't be read: " + detail);
}

// Without the "[json.exception.parse_error.101] " tag.
std::string reader_text(const std::string& what) {
  // Cuts the text after the first "] "; text without one is returned whole.
  const std::size_t end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// Returns a pointer to the member or nullptr, so absent and present fields are told apart without
// exceptions.
const Json* field(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64-appimage";
#elif defined(__aarch64__)
  return "linux-aarch64-appimage";
#else
#error "no update platform key for this architecture"
#endif
}

Result<std::optional<Offer>> read_feed(std::string_view text, const FeedRules& rules) {
  // A record's own field named twice makes the feed unreadable; repeats of
  // other keys are ignored like the keys themselves.
  std::vector<Open> open;
  std::string repeated;
  // The callback returns true for every event, so no value is dropped and it only observes.
  auto check = [&](int, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    if (event == E::object_start || event == E::array_start) {
      Level level = Level::Other;
      if (event == E::object_start) {
        // An object's place comes from its parent's last_key: the key event just before
        // object_start names the object, for example "platforms".
        if (open.empty())
          level = Level::Root;
        else if (open.back().object && open.back().level == Level::Root &&
                 open.back().last_key == "platforms")
          level = Level::Platforms;
        else if (open.back().object && open.back().level == Level::Platforms)
          level = Level::Entry;
      }
      open.push_back({level, event == E::object_start, {}, {}});
    } else if (event == E::key && !open.empty()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      // insert returns false in .second for a key already seen in this frame; only the first such
      // own field is kept for the message.
      if (!open.back().keys.insert(key).second && own_field(open.back().level, key) &&
          repeated.empty())
        repeated = key;
      open.back().last_key = key;
    } else if ((event == E::object_end || event == E::array_end) && !open.empty()) {
      open.pop_back();
    }
    return true;
  };
  Json feed;
  try {
    // Syntax errors throw and become the unreadable sentence, without the reader's tag.
    feed = Json::parse(text.begin(), text.end(), check);
  } catch (const Json::exception& e) {
    return unreadable(reader_text(e.what()));
  }
  // A repeated own field is reported before any other shape check.
  if (!repeated.empty()) return unreadable("the field " + repeated + " is given twice");
  if (!feed.is_object()) return unreadable("it is not an object");

  const Json* version = field(feed, "version");
  if (!version || !version->is_string()) return unreadable("it has no version text");
  const auto offered = parse_version(version->get_ref<const std::string&>());
  if (!offered) return unreadable("the version " + version->dump() + " is not a version");
  const Json* notes = field(feed, "notes");
  const Json* date = field(feed, "pub_date");
  // notes and pub_date may be missing, null or text; any other type makes the feed unreadable.
  if (notes && !notes->is_string() && !notes->is_null())
    return unreadable("the notes are not a text");
  if (date && !date->is_string() && !date->is_null())
    return unreadable("the pub_date is not a text");
  const Json* platforms = field(feed, "platforms");
  if (platforms && !platforms->is_object()) return unreadable("the platforms are not an object");

  const auto current = parse_version(rules.current_version);
  // The feed's shape is checked before this, so a malformed feed fails even when it offers nothing
  // newer. An unparsable current version, or an offer not above it, gives no offer rather than a
  // failure; offered 1.2.0 against current 1.2.0-rc.1 ranks higher and goes on.
  if (!current || compare_precedence(*offered, *current) <= 0) return R::ok(std::nullopt);
  // A feed without platforms, or without this platform's key, offers nothing rather than failing.
  const Json* entry = platforms ? field(*platforms, rules.platform.c_str()) : nullptr;
  if (!entry) return R::ok(std::nullopt);
  if (!entry->is_object())
    return unreadable("the entry for " + rules.platform + " is not an object");
  const Json* url = field(*entry, "url");
  const Json* signature = field(*entry, "signature");
  if (!url || !url->is_string())
    return unreadable("the entry for " + rules.platform + " has no url");
  if (!signature || !signature->is_string())
    return unreadable("the entry for " + rules.platform + " has no signature");
  const std::string& address = url->get_ref<const std::string&>();
  // An https prefix is required; plain http passes only when the rules allow loopback and
  // reports::loopback_http accepts the url itself.
  if (!address.starts_with("https://") && !(rules.loopback_http && reports::loopback_http(address)))
    return R::fail("The update feed names an address that isn't https.");

  // date and body keep a JSON null when they are absent, and raw keeps the whole feed object.
  Offer offer;
  offer.version = version->get<std::string>();
  offer.date = date ? *date : Json(nullptr);
  offer.body = notes ? *notes : Json(nullptr);
  offer.raw = feed;
  offer.url = address;
  offer.signature = signature->get<std::string>();
  return R::ok(std::move(offer));
}

}  // namespace kelvara::updater
