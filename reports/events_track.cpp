/*
 * Parses a command's JSON `event` argument into one of two event records and sends coarse
 * telemetry for it. `track_command` takes the argument and hands it to `read_event`. That function
 * accepts either an object keyed by field name or an array whose element 0 names the variant and
 * whose later elements are the fields by position. It fills one of its two optionals, or sets an
 * error text. The `track` overloads then reduce each field to a kind or bucket before `capture`; a
 * viewer failure is captured twice, as `$exception` and as `viewer_failed`.
 */
#include "reports/capture.h"
#include "reports/events.h"

namespace kelvara::reports {
namespace {

// One field of an `Event`, wherever it came from (object key or position).
struct Fields {
  // Points at the event value itself; `list` says whether fields are found by position (array
  // form) or by key (object form).
  const Json* source;
  bool list;
  // Returns nullptr for a position past the end or an absent key, so callers can tell a missing
  // field from a present one of the wrong type.
  const Json* get(std::string_view key, std::size_t position) const {
    if (list) return position < source->size() ? &(*source)[position] : nullptr;
    auto it = source->find(key);
    return it == source->end() ? nullptr : &*it;
  }
};

std::string invalid(const Json& value, std::string_view expected) {
  return "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected);
}

bool text(const Fields& f, std::string_view key, std::size_t pos, std::string& out,
          std::string& error) {
  const Json* v = f.get(key, pos);
  // The comma expression stores the message and then yields false, the pattern every reader here
  // uses.
  if (!v) return error = "missing field `" + std::string(key) + "`", false;
  if (!v->is_string()) return error = invalid(*v, "a string for `" + std::string(key) + "`"), false;
  out = v->get<std::string>();
  return true;
}

bool optional_text(const Fields& f, std::string_view key, std::size_t pos,
                   std::optional<std::string>& out, std::string& error) {
  const Json* v = f.get(key, pos);
  // An absent field and a JSON null both succeed and leave `out` as it was; only a present
  // non-string value fails.
  if (!v || v->is_null()) return true;
  if (!v->is_string()) return error = invalid(*v, "a string for `" + std::string(key) + "`"), false;
  out = v->get<std::string>();
  return true;
}

bool read_size(const Fields& f, std::size_t pos, std::uint64_t& out, std::string& error) {
  const Json* v = f.get("size", pos);
  if (!v) return error = "missing field `size`", false;
  // A negative or fractional number fails here; for example -1 or 2.5 gives the invalid-type
  // message.
  if (!v->is_number_unsigned())
    return error = invalid(*v, "an unsigned 64-bit integer for `size`"), false;
  out = v->get<std::uint64_t>();
  return true;
}

// Expects strings at "viewer" and "error", since `get<std::string>` throws otherwise. It builds
// one handled, synthetic stack frame named after the viewer; viewer "pdf" with kind "parse" gives
// fingerprint "viewer:pdf:parse" and type "pdf parse".
Json exception_properties(const Json& properties) {
  std::string viewer = properties["viewer"].get<std::string>();
  std::string kind = properties["error"].get<std::string>();
  Json frame = {{"filename", "src/viewers/" + viewer},
                {"function", viewer + " viewer"},
                {"in_app", true},
                {"lang", "javascript"},
                {"module", "viewers"},
                {"platform", "custom"},
                {"resolved", true}};
  Json exception = {{"mechanism", {{"handled", true}, {"synthetic", true}}},
                    {"stacktrace", {{"frames", Json::array({frame})}, {"type", "raw"}}},
                    {"type", viewer + " " + kind},
                    {"value", properties["error_detail"]}};
  // Starts from a copy so the plain properties travel along with the `$exception` fields.
  Json out = properties;
  out["$exception_fingerprint"] = "viewer:" + viewer + ":" + kind;
  out["$exception_level"] = "error";
  out["$exception_list"] = Json::array({exception});
  return out;
}

}  // namespace

bool read_event(const Json& value, std::optional<DocumentOpened>& opened,
                std::optional<ViewerFailed>& failed, std::string& error) {
  Fields f{&value, value.is_array()};
  if (!value.is_object() && !value.is_array())
    return error = nlohmann::detail::type_error::create(
                       302, "type must be object, but is " + std::string(value.type_name()), &value)
                       .what(),
           false;
  // In array form element 0 is the tag; in object form the position argument is ignored and
  // "event" is looked up by key.
  const Json* tag = f.list ? (value.empty() ? nullptr : &value[0]) : f.get("event", 0);
  if (!tag) return error = "missing field `event`", false;
  if (!tag->is_string()) return error = invalid(*tag, "a variant name for `event`"), false;
  const std::string name = tag->get<std::string>();
  if (name == "document_opened") {
    // At most tag, viewer, ext and size; shorter arrays read their missing tail as absent, so
    // ["document_opened"] passes the optional viewer and then fails on missing `ext`.
    if (f.list && value.size() > 4) return error = "trailing elements in `Event`", false;
    DocumentOpened event;
    // Fields are checked in declaration order and the first failure's message is the one returned.
    if (!optional_text(f, "viewer", 1, event.viewer, error) ||
        !text(f, "ext", 2, event.ext, error) || !read_size(f, 3, event.size, error))
      return false;
    opened = std::move(event);
    return true;
  }
  if (name == "viewer_failed") {
    // At most tag, viewer, ext, error and path: five elements.
    if (f.list && value.size() > 5) return error = "trailing elements in `Event`", false;
    ViewerFailed event;
    if (!optional_text(f, "viewer", 1, event.viewer, error) ||
        !text(f, "ext", 2, event.ext, error) || !text(f, "error", 3, event.error, error) ||
        !optional_text(f, "path", 4, event.path, error))
      return false;
    failed = std::move(event);
    return true;
  }
  error = "unknown variant `" + name + "`, expected `document_opened` or `viewer_failed`";
  return false;
}

// Only the results of `ext_kind`, `size_bucket` and `viewer_kind` go into the properties, not the
// raw extension or byte count.
void track(App& app, const DocumentOpened& event) {
  Json properties = {{"ext", ext_kind(event.ext)},
                     {"size", size_bucket(event.size)},
                     {"viewer", viewer_kind(event.viewer)}};
  capture(app, "document_opened", std::move(properties));
}

void track(App& app, const ViewerFailed& event) {
  // A viewer's message quotes what libraries say, and they quote the
  // document (a parse error carries the line it stopped on): only the
  // error's class leaves the machine.
  std::string kind = error_class(event.error);
  // Both `error` and `error_detail` hold the class, so the exception's `value` carries no more
  // than the class either.
  Json properties = {{"error", kind},
                     {"error_detail", kind},
                     {"ext", ext_kind(event.ext)},
                     {"viewer", viewer_kind(event.viewer)}};
  // `exception_properties` works on a copy here, which must happen before the next line moves
  // `properties` away.
  capture(app, "$exception", exception_properties(properties));
  capture(app, "viewer_failed", std::move(properties));
}

void track_command(App& app, const Call& call, const Reply& reply) {
  std::optional<Json> value = arg_json(call, "event", reply);
  // When `arg_json` yields nothing, the command returns without resolving or rejecting the reply
  // itself.
  if (!value) return;
  std::optional<DocumentOpened> opened;
  std::optional<ViewerFailed> failed;
  std::string error;
  if (!read_event(*value, opened, failed, error)) {
    reply.reject("The argument event of command " + call.name + " is not valid: " + error);
    return;
  }
  if (opened) track(app, *opened);
  if (failed) track(app, *failed);
  // Resolves with null only after the captures have been made.
  reply.resolve(nullptr);
}

}  // namespace kelvara::reports
