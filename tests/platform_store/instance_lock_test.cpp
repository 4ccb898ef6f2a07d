// The data directory's instance lock: one holder at a time, freed however the holder ends, never through a link.
#include "platform/services/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::ReadText;

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  fs::path LockFile() const { return dir / InstanceLock::FILE_NAME; }
  test::TempDir dir;
};

// Starts a child that takes the lock, reports, and waits to be killed; returns its pid.
pid_t HolderProcess(const fs::path& dataDir) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    InstanceLock lock;
    const char result = lock.Acquire(dataDir) == InstanceLock::Result::Acquired ? 1 : 0;
    if (write(ready[1], &result, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char result = 0;
  const bool acquired = read(ready[0], &result, 1) == 1 && result == 1;
  close(ready[0]);
  return acquired ? pid : -1;
}

TEST_F(InstanceLockTest, ASecondHolderIsRefusedAndToldWhoHoldsIt) {
  const pid_t holder = HolderProcess(dir.Path());
  ASSERT_GT(holder, 0);

  InstanceLock second;
  EXPECT_EQ(second.Acquire(dir.Path()), InstanceLock::Result::HeldByAnother);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Holder(), std::to_string(holder));

  // However the holder ends, even by SIGKILL, the lock is free again: no stale lock to clear.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(second.Acquire(dir.Path()), InstanceLock::Result::Acquired);
  EXPECT_TRUE(second.Held());
  EXPECT_EQ(ReadText(LockFile()), std::to_string(getpid()) + "\n");
}

TEST_F(InstanceLockTest, ReleasingLetsTheNextOneIn) {
  InstanceLock first;
  ASSERT_EQ(first.Acquire(dir.Path()), InstanceLock::Result::Acquired);
  InstanceLock second;
  EXPECT_EQ(second.Acquire(dir.Path()), InstanceLock::Result::HeldByAnother);
  first.Release();
  EXPECT_EQ(second.Acquire(dir.Path()), InstanceLock::Result::Acquired);
}

struct PlantedLockFile {
  const char* name;
  std::function<void(const fs::path& lockFile, const fs::path& dir)> plant;
  const char* why;
};

void PrintTo(const PlantedLockFile& planted, std::ostream* out) { *out << planted.name; }

class PlantedLock : public InstanceLockTest, public ::testing::WithParamInterface<PlantedLockFile> {};

// Something other than a regular file in the lock's place is neither followed nor waited on.
TEST_P(PlantedLock, IsUnusableAndLeftAsItIs) {
  GetParam().plant(LockFile(), dir.Path());
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(dir.Path()), InstanceLock::Result::Unusable);
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Error().find(GetParam().why), std::string::npos) << lock.Error();
  EXPECT_EQ(ReadText(dir / "target"), "") << "nothing written through the lock's name";
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlantedLock,
    ::testing::Values(
        PlantedLockFile{"SymbolicLink",
                        [](const fs::path& lock, const fs::path& d) {
                          std::ofstream(d / "target").flush();
                          fs::create_symlink(d / "target", lock);
                        },
                        "symbolic link"},
        PlantedLockFile{"Directory", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
                        "Is a directory"},
        PlantedLockFile{"Fifo", [](const fs::path& lock, const fs::path&) { mkfifo(lock.c_str(), 0600); },
                        "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dm
