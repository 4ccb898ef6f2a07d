// Where the game keeps its data: --data-dir, else $XDG_DATA_HOME/doodlemere, else ~/.local/share/doodlemere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dm {

// Resolves the data directory from an explicit choice and the environment.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& explicitDir);

// Creates the directory (and parents) with mode 0700. Returns false and logs an error on failure.
// An existing directory that other users may write to is used, with one warning per directory and
// process: anyone who can write there can plant files and links next to the game's own.
bool EnsureDataDir(const std::filesystem::path& dir);

}  // namespace dm
