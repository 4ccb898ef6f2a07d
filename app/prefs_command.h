// The `doodlemere prefs` tools for testers: list the game's keys, print, store or delete values.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/services/key_value_store.h"

namespace dm {

using PrefsValue = std::variant<int, float, std::string>;

// One key the game stores, as `prefs keys` lists it and `prefs set` checks it.
struct KnownKey {
  std::string key;
  KeyValueStore::Type stored;
  bool isSwitch = false;    // a bool kept as the int 1 (true) or 0 (false)
  std::string defaultText;  // what an absent key reads as
  std::string meaning;
};

// Every fixed key, taken from the stored-value classes where they exist.
const std::vector<KnownKey>& KnownKeys();

// Exit statuses of the tools: done, failed (store unusable, value absent, write failed), refused
// (a value that does not fit the key; nothing was changed).
constexpr int kPrefsOk = 0;
constexpr int kPrefsFailed = 1;
constexpr int kPrefsRefused = 2;

// Each opens the store in dataDir (creating the directory with EnsureDataDir) exactly as the game
// does, so a damaged file is repaired here too, and reports like the game: log lines with the
// reason on err. They do not take the game's instance lock. The overloads with streams are for tests.

// Prints every stored key with its typed value as one JSON object on one line, keys in order:
// {"ClearedLevel":3,"SoundActive":1,"Volume":0.5,"SKIN_CHARACTER_UNLOCKED":"0,3"}.
int RunPrefsDump(const std::filesystem::path& dataDir);
int RunPrefsDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

// Prints the value under key and a newline: an int or float as a number (a float in its shortest
// form, 0.1 not 0.100000001), a string as its raw text. An absent key: an error and kPrefsFailed.
int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key);
int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out, std::ostream& err);

// Stores value under key with its type. Without force, a key the game does not use, a type other
// than the key's, or a switch other than 0/1 is refused (kPrefsRefused). A float that is not
// finite is always refused.
int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value,
                bool force = false);
int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value, bool force,
                std::ostream& err);

// Removes key from the store; an absent key is an error (kPrefsFailed).
int RunPrefsDelete(const std::filesystem::path& dataDir, const std::string& key);
int RunPrefsDelete(const std::filesystem::path& dataDir, const std::string& key, std::ostream& err);

// Prints the table of the game's keys with their types and defaults.
void PrintKnownKeys(std::ostream& out);

// The text of a --float option as a float: a whole decimal number that a float holds as a finite
// value, or nothing with the reason in *why.
std::optional<float> ParseFloatOption(const std::string& text, std::string* why);

// The `prefs` subcommand and its own subcommands on app; Run carries out whichever was parsed.
class PrefsCommandLine {
 public:
  explicit PrefsCommandLine(CLI::App& app);
  // The parser writes into the members, so the object stays where it was made.
  PrefsCommandLine(const PrefsCommandLine&) = delete;
  PrefsCommandLine& operator=(const PrefsCommandLine&) = delete;
  bool Parsed() const;
  int Run(const std::filesystem::path& dataDir) const;
  int Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) const;

 private:
  CLI::App* _prefs;
  CLI::App* _keys;
  CLI::App* _dump;
  CLI::App* _get;
  CLI::App* _set;
  CLI::App* _delete;
  std::string _key;
  std::optional<int> _int;
  std::optional<std::string> _float;
  std::optional<std::string> _string;
  bool _force = false;
};

}  // namespace dm
