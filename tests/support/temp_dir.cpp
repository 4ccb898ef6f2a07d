// Temporary directories for tests.
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace dm::test {

// Creates a uniquely named directory and deletes its whole tree on destruction, where removal
// errors are swallowed so the destructor does not throw.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "doodlemere-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in place, so pattern now holds the real path.
  _path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

}  // namespace dm::test
