// The persistent key-value store the game keeps all its progress in: int, float and string values.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dm {

class KeyValueStore {
 public:
  enum class Type { Int, Float, String };

  virtual ~KeyValueStore() = default;

  virtual bool HasKey(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key, int defaultValue) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
  // Each write is durable when it returns, or (a store that met another process's lock) kept in
  // memory, where reads see it, until Flush() or a later write gets it through.
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;

  // Every key with its stored type, for tools (`doodlemere prefs dump`).
  virtual std::vector<std::pair<std::string, Type>> Keys() const = 0;
  virtual std::optional<Type> TypeOf(const std::string& key) const = 0;

  // Writes whatever is still pending; true when nothing is left. A flush point for pauses and exit.
  virtual bool Flush() { return true; }
};

// The store the game uses. Set once at start-up (or by a test fixture); never null after that.
class Prefs {
 public:
  static KeyValueStore& Store();
  // The installed store itself (empty when none is set), so a test fixture can restore it later.
  static std::shared_ptr<KeyValueStore> StorePtr();
  // Installs the store; an empty pointer removes it.
  static void SetStore(std::shared_ptr<KeyValueStore> store);
  static bool HasStore();
};

}  // namespace dm
