// In-memory key-value store for tests.
#include "support/memory_store.h"

namespace dm::test {
namespace {

// Keeps values of three types in one map and reads them back by exact type. Read gives the
// caller's default both for an absent key and for a key that holds another type, so an int 3 read
// as a float yields the default, not 3.0. The setters replace value and type together and count
// the write. ScopedMemoryPrefs swaps such a store into Prefs and puts the earlier one back when it
// ends.
template <class T>
T Read(const std::map<std::string, MemoryStore::Value>& values, const std::string& key, T defaultValue) {
  const auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

KeyValueStore::Type TypeOfValue(const MemoryStore::Value& value) {
  // The case numbers are positions in the Value variant, so reordering its types means changing
  // them here; index 2, the string, takes the default branch.
  switch (value.index()) {
    case 0: return KeyValueStore::Type::Int;
    case 1: return KeyValueStore::Type::Float;
    default: return KeyValueStore::Type::String;
  }
}

}  // namespace

bool MemoryStore::HasKey(const std::string& key) const { return _values.count(key) > 0; }

int MemoryStore::GetInt(const std::string& key, int defaultValue) const { return Read(_values, key, defaultValue); }

float MemoryStore::GetFloat(const std::string& key, float defaultValue) const {
  return Read(_values, key, defaultValue);
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) const {
  return Read(_values, key, defaultValue);
}

void MemoryStore::SetInt(const std::string& key, int value) {
  _values[key] = value;
  // Counts calls, not changes: storing the same value twice adds two.
  ++_writes;
}

void MemoryStore::SetFloat(const std::string& key, float value) {
  _values[key] = value;
  ++_writes;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
  _values[key] = value;
  ++_writes;
}

std::vector<std::pair<std::string, KeyValueStore::Type>> MemoryStore::Keys() const {
  std::vector<std::pair<std::string, Type>> keys;
  for (const auto& [key, value] : _values) keys.emplace_back(key, TypeOfValue(value));
  return keys;
}

std::optional<KeyValueStore::Type> MemoryStore::TypeOf(const std::string& key) const {
  const auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return TypeOfValue(it->second);
}

// The previous store is fetched before the body replaces it; otherwise the destructor would put
// the memory store back.
ScopedMemoryPrefs::ScopedMemoryPrefs() : _store(std::make_shared<MemoryStore>()), _previous(Prefs::StorePtr()) {
  Prefs::SetStore(_store);
}

ScopedMemoryPrefs::~ScopedMemoryPrefs() { Prefs::SetStore(_previous); }

}  // namespace dm::test
