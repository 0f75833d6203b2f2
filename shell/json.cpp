/*
 * Reads and writes JSON strictly for the shell's order-keeping Json type. parse_strict drives the
 * library's SAX reader through StrictSax, which forwards every event to the library's DOM builder.
 * StrictSax also keeps one key set per open object, so a repeated key stops the read. The error
 * text captured along the way becomes the failure message.
 */
#include "shell/json.h"

#include <set>
#include <vector>

namespace kelvara {
namespace {

// Builds the value like the library's own DOM reader, and refuses an object
// that names a key twice.
class StrictSax {
 public:
  explicit StrictSax(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) {
    keys_.emplace_back();
    return dom_.start_object(n);
  }
  // keys_.back() is the innermost open object, because start_object pushes and end_object pops;
  // returning false aborts sax_parse.
  bool key(Json::string_t& k) {
    if (!keys_.back().insert(k).second) {
      error_ = "duplicate key \"" + k + "\" in an object";
      return false;
    }
    return dom_.key(k);
  }
  bool end_object() {
    keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return dom_.parse_error(pos, token, e);
  }

  const std::string& error() const { return error_; }

 private:
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<std::set<std::string>> keys_;
  std::string error_;
};

}  // namespace

std::optional<Json> parse_strict(std::string_view text, std::string* error) {
  Json root;
  StrictSax sax(root);
  // strict set to true makes any text after the value fail, and ignore_comments set to false makes
  // comments errors.
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json,
                            true, false);
  if (!ok) {
    // A generic message is used when the reader recorded no text of its own.
    if (error) *error = sax.error().empty() ? "the text is not valid JSON" : sax.error();
    return std::nullopt;
  }
  return root;
}

std::optional<std::string> dump_strict(const Json& value, std::string* error) {
  try {
    // The strict handler makes invalid UTF-8 in any string throw instead of being replaced; the
    // exception is caught and its text reported.
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace kelvara
