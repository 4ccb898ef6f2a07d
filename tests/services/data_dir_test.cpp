// The data directory: created private, refused when it is no directory, and one warning when others
// may write to an existing one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(DataDirTest, NewDirectoriesArePrivateFromTheStart) {
  test::TempDir dir;
  ScopedLogCapture log;
  ASSERT_TRUE(EnsureDataDir(dir / "a/b/doodlemere"));
  EXPECT_EQ(ModeOf(dir / "a/b/doodlemere"), 0700u);
  EXPECT_TRUE(log.Sink().Lines().empty());
}

struct ModeCase {
  const char* name;
  mode_t mode;
  bool warned;
};

TEST(DataDirTest, AnExistingDirectoryOthersMayWriteToIsWarnedAboutOnce) {
  const std::vector<ModeCase> cases = {
      {"private", 0700, false},
      {"readable by all", 0755, false},
      {"writable by the group", 0770, false},
      {"writable by everybody", 0777, true},
      {"writable by everybody, sticky", 01777, true},
      {"writable by others only", 0702, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directory(data);
    ASSERT_EQ(::chmod(data.c_str(), c.mode), 0);
    ScopedLogCapture log;
    // The game, its remote settings and its analytics each make sure of the directory.
    for (int call = 0; call < 3; ++call) EXPECT_TRUE(EnsureDataDir(data));
    EXPECT_EQ(log.Count("is writable by other users"), c.warned ? 1 : 0);
    if (c.warned) {
      ASSERT_FALSE(log.Sink().Lines().empty());
      EXPECT_EQ(log.Sink().Lines().front().level, LogLevel::Warning);
      EXPECT_TRUE(log.Contains(data.string()));
    }
    EXPECT_EQ(ModeOf(data), c.mode);  // the player's directory is used as it is, not changed
  }
}

TEST(DataDirTest, SomethingThatIsNoDirectoryIsRefused) {
  test::TempDir dir;
  { std::ofstream(dir / "file") << "x"; }
  std::filesystem::create_symlink(dir / "file", dir / "link_to_file");
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_symlink(dir / "real", dir / "link_to_dir");
  struct Case {
    const char* name;
    std::string path;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"a regular file", "file", false},
      {"a link to a file", "link_to_file", false},
      {"below a regular file", "file/doodlemere", false},
      {"a link to a directory the player named", "link_to_dir", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedLogCapture log;
    EXPECT_EQ(EnsureDataDir(dir / c.path), c.usable);
    EXPECT_EQ(log.Contains("data directory"), !c.usable);
  }
}

}  // namespace
}  // namespace dm
