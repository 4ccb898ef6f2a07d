// Whole-file text helpers for tests that plant or inspect files byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace dm::test {

// Replaces the file's contents with `text`, creating the file if needed.
void WriteText(const std::filesystem::path& path, const std::string& text);

// The file's whole contents; empty when it cannot be opened.
std::string ReadText(const std::filesystem::path& path);

}  // namespace dm::test
