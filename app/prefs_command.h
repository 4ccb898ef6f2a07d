// The `doodlemere prefs` tools for testers: print every stored value, print one, or store one.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <variant>

namespace dm {

using PrefsValue = std::variant<int, float, std::string>;

// Each opens the store in dataDir (creating the directory with EnsureDataDir) exactly as the game
// does, so a damaged file is moved aside here too. The overloads with streams are for tests.

// Prints every stored key with its typed value as one JSON object on one line, keys in order:
// {"ClearedLevel":3,"SoundActive":1,"Volume":0.5,"SKIN_CHARACTER_UNLOCKED":"0,3"}.
// Returns 0, or 1 with an error on err when the store cannot be opened.
int RunPrefsDump(const std::filesystem::path& dataDir);
int RunPrefsDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

// Prints the value under key and a newline: an int or float as a number (a float in its shortest
// form, 0.1 not 0.100000001), a string as its raw text. An absent key: an error on err and 1.
int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key);
int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out, std::ostream& err);

// Stores value under key with its type. Returns 0, or 1 with an error on err when it was not stored.
int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value);
int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value,
                std::ostream& err);

}  // namespace dm
