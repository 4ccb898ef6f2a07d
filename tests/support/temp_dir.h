// A fresh directory under /tmp for one test, removed when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace dm::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::string Str() const { return _path.string(); }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

}  // namespace dm::test
