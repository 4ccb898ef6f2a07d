/*
 * Writes and reads whole files in binary mode, so line endings and zero bytes pass through without
 * translation.
 */
#include "support/text_file.h"

#include <fstream>
#include <iterator>

namespace dm::test {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dm::test
