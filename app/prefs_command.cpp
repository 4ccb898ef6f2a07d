// The prefs subcommand: the store read and written through the same SqliteStore the game uses.
#include "prefs_command.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/data_dir.h"
#include "platform/services/sqlite_store.h"

namespace dm {
namespace {

// The store in dataDir, or nothing (with the reason on err) when no file can be used: reading an
// empty in-memory stand-in would print a store that is not there.
std::unique_ptr<SqliteStore> OpenStore(const std::filesystem::path& dataDir, std::ostream& err) {
  if (!EnsureDataDir(dataDir)) {
    err << "prefs: cannot use the data directory " << dataDir.string() << "\n";
    return nullptr;
  }
  auto store = std::make_unique<SqliteStore>(dataDir);
  if (!store->IsPersistent()) {
    err << "prefs: cannot open the store " << store->FilePath().string() << "\n";
    return nullptr;
  }
  return store;
}

// A float as the shortest decimal that reads back as the same float, as a JSON number.
nlohmann::json FloatJson(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

nlohmann::json ValueJson(const SqliteStore& store, const std::string& key, KeyValueStore::Type type) {
  switch (type) {
    case KeyValueStore::Type::Int: return store.GetInt(key, 0);
    case KeyValueStore::Type::Float: return FloatJson(store.GetFloat(key, 0.f));
    case KeyValueStore::Type::String: return store.GetString(key, "");
  }
  return nullptr;
}

std::string Dump(const nlohmann::json& value) {
  // Stored text need not be valid UTF-8; show what can be shown instead of failing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int RunPrefsDump(const std::filesystem::path& dataDir) { return RunPrefsDump(dataDir, std::cout, std::cerr); }

int RunPrefsDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir, err);
  if (!store) return 1;
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [key, type] : store->Keys()) all[key] = ValueJson(*store, key, type);
  out << Dump(all) << "\n";
  return 0;
}

int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key) {
  return RunPrefsGet(dataDir, key, std::cout, std::cerr);
}

int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out, std::ostream& err) {
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir, err);
  if (!store) return 1;
  const std::optional<KeyValueStore::Type> type = store->TypeOf(key);
  if (!type) {
    err << "prefs: no stored value for key \"" << key << "\"\n";
    return 1;
  }
  if (*type == KeyValueStore::Type::String) {
    out << store->GetString(key, "") << "\n";
  } else {
    out << Dump(ValueJson(*store, key, *type)) << "\n";
  }
  return 0;
}

int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value) {
  return RunPrefsSet(dataDir, key, value, std::cerr);
}

int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value,
                std::ostream& err) {
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir, err);
  if (!store) return 1;
  const bool stored = std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int>) return store->TrySetInt(key, v);
        else if constexpr (std::is_same_v<V, float>) return store->TrySetFloat(key, v);
        else return store->TrySetString(key, v);
      },
      value);
  if (!stored) {
    err << "prefs: could not store \"" << key << "\"\n";
    return 1;
  }
  return 0;
}

}  // namespace dm
