// Lists and maps kept under one string key of the store: the value as CBOR, the bytes as Base64 text.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "state/json_number_fit.h"

namespace dm {

// Static operations only. Element types are anything nlohmann::json converts both ways (numbers,
// bools, strings, std::vector, std::map, nested): a map with non-string keys, such as the pen-skin
// unlock states std::map<int, bool>, travels as an array of [key, value] pairs.
//
// Stored text covers a whole growable buffer, so zero bytes may follow the serialised value; the
// reader takes exactly one value from the start and ignores the rest.
class PrefsUtility {
 public:
  PrefsUtility() = delete;

  template <class List>
  static void SaveList(const std::string& key, const List& value) {
    Prefs::Store().SetString(key, Serialize(value));
  }

  // Logs "SaveDict: " + KeysText(value) first, e.g. "SaveDict: [1, 2, 3]".
  template <class Map>
  static void SaveDict(const std::string& key, const Map& value) {
    Log::Info("SaveDict: " + KeysText(value));
    Prefs::Store().SetString(key, Serialize(value));
  }

  // Both loads return a value of their own and never write into the caller's default, so a
  // caller may merge the result over the very default it passed (the pen-skin map does):
  // - absent key: a copy of defaultValue;
  // - stored value: the loaded value;
  // - stored text that is not Base64 or not a value of this type: a copy of defaultValue, and a
  //   warning naming the key.
  template <class List>
  [[nodiscard]] static List LoadList(const std::string& key, const List& defaultValue) {
    return Load("LoadList", key, defaultValue);
  }

  template <class Map>
  [[nodiscard]] static Map LoadDict(const std::string& key, const Map& defaultValue) {
    return Load("LoadDict", key, defaultValue);
  }

  // The Base64 text of the padded buffer holding the CBOR form of value ("" if it cannot be
  // serialised, with a warning).
  template <class T>
  static std::string Serialize(const T& value) {
    try {
      return SerializeJson(nlohmann::json(value));
    } catch (const std::exception& e) {
      Log::Warning(std::string("Serialize: ") + e.what());
      return {};
    }
  }

  // The value at the start of the decoded bytes as T. Nothing for empty text (no value at all);
  // nothing with a warning for text that is not Base64, not CBOR or not a T.
  template <class T>
  static std::optional<T> Deserialize(const std::string& str) {
    std::string error;
    std::optional<T> value = DeserializeAs<T>(str, &error);
    if (!value && !error.empty()) Log::Warning("Deserialize: " + error);
    return value;
  }

  // The readable text form of a map's key collection: each key as JSON, comma-separated in
  // brackets, in the map's order: "[1, 2, 3]", "[\"a\", \"b\"]", "[]".
  template <class Map>
  static std::string KeysText(const Map& value) {
    std::string text = "[";
    bool first = true;
    for (const auto& entry : value) {
      if (!first) text += ", ";
      first = false;
      text += KeyText(nlohmann::json(entry.first));
    }
    return text + "]";
  }

  // How many zero bytes at most follow the serialised value: the buffer grows from this size by doubling.
  static constexpr std::size_t BUFFER_START_SIZE = 64;

 private:
  static std::string SerializeJson(const nlohmann::json& value);
  // Decodes and parses one value; empty text gives nothing with no error.
  static std::optional<nlohmann::json> DeserializeJson(const std::string& str, std::string* error);
  static std::string KeyText(const nlohmann::json& key);

  template <class T>
  static std::optional<T> DeserializeAs(const std::string& str, std::string* error) {
    const std::optional<nlohmann::json> json = DeserializeJson(str, error);
    if (!json) return std::nullopt;
    if (!NumbersFitInto<T>(*json)) {
      *error = "stored value holds a number out of range";
      return std::nullopt;
    }
    try {
      return json->get<T>();
    } catch (const std::exception& e) {
      *error = std::string("stored value has another shape (") + e.what() + ")";
      return std::nullopt;
    }
  }

  template <class T>
  static T Load(const char* operation, const std::string& key, const T& defaultValue) {
    KeyValueStore& store = Prefs::Store();
    if (!store.HasKey(key)) return defaultValue;
    std::string error = "stored text is empty";
    std::optional<T> loaded = DeserializeAs<T>(store.GetString(key, ""), &error);
    if (!loaded) {
      Log::Warning(std::string(operation) + ": cannot read \"" + key + "\" (" + error + "); using the default");
      return defaultValue;
    }
    return std::move(*loaded);
  }
};

}  // namespace dm
