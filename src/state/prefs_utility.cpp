// The byte side of PrefsUtility: CBOR into a padded buffer, Base64, and a bounded reader.
#include "state/prefs_utility.h"

#include "state/base64.h"

namespace dm {
namespace {

using nlohmann::json;

// Builds the value the CBOR reader reports, refusing to nest deeper than any stored list or map
// would: the reader recurses per level, so tampered text must not be able to exhaust the stack.
class BoundedBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  static constexpr std::size_t MAX_DEPTH = 64;

  bool null() { return Put(nullptr) != nullptr; }
  bool boolean(bool value) { return Put(value) != nullptr; }
  bool number_integer(number_integer_t value) { return Put(value) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return Put(value) != nullptr; }
  bool number_float(number_float_t value, const string_t&) { return Put(value) != nullptr; }
  bool string(string_t& value) { return Put(std::move(value)) != nullptr; }
  bool binary(binary_t& value) { return Put(json::binary(std::move(value))) != nullptr; }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(string_t& name) {
    _key = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& e) {
    _error = e.what();
    return false;
  }

  json& Root() { return _root; }
  const std::string& Error() const { return _error; }

 private:
  // Pointers on the stack stay valid: a container only grows while it is the innermost open one.
  json* Put(json value) {
    if (_open.empty()) {
      _root = std::move(value);
      return &_root;
    }
    json& parent = *_open.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[_key];
    slot = std::move(value);
    return &slot;
  }

  bool Open(json container) {
    if (_open.size() >= MAX_DEPTH) {
      _error = "value nested more than " + std::to_string(MAX_DEPTH) + " levels deep";
      return false;
    }
    _open.push_back(Put(std::move(container)));
    return true;
  }

  bool Close() {
    _open.pop_back();
    return true;
  }

  json _root;
  std::vector<json*> _open;
  std::string _key;
  std::string _error;
};

}  // namespace

std::string PrefsUtility::SerializeJson(const json& value) {
  std::vector<std::uint8_t> buffer = json::to_cbor(value);
  // Like a growable stream buffer handed out whole: capacity from BUFFER_START_SIZE, doubling,
  // with the unused tail zeroed. Readers stop after the first value, so the tail is harmless.
  std::size_t capacity = BUFFER_START_SIZE;
  while (capacity < buffer.size()) capacity *= 2;
  buffer.resize(capacity, 0);
  return EncodeBase64(buffer);
}

std::optional<json> PrefsUtility::DeserializeJson(const std::string& str, std::string* error) {
  const std::optional<std::vector<std::uint8_t>> bytes = DecodeBase64(str);
  if (!bytes) {
    *error = "stored text is not Base64";
    return std::nullopt;
  }
  if (bytes->empty()) return std::nullopt;
  BoundedBuilder builder;
  bool parsed = false;
  try {
    parsed = json::sax_parse(bytes->begin(), bytes->end(), &builder, json::input_format_t::cbor, /*strict=*/false);
  } catch (const std::exception& e) {
    *error = std::string("stored bytes are not a serialised value (") + e.what() + ")";
    return std::nullopt;
  }
  if (!parsed) {
    *error = "stored bytes are not a serialised value (" + builder.Error() + ")";
    return std::nullopt;
  }
  return std::move(builder.Root());
}

std::string PrefsUtility::KeyText(const json& key) {
  return key.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace dm
