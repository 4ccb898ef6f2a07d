// File writing for the renderer tests.
#include "pixel_helpers.h"

#include <fstream>

namespace dm::test {

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace dm::test
