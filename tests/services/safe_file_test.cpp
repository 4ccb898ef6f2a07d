// Low-level file access: special files never block, links are refused where they must be, temporaries
// are created exclusively and atomic replacement never writes through a planted link.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>

#include "platform/safe_file.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

using test::ReadText;
using test::WriteText;

using namespace std::chrono_literals;

// Runs an open that must not block on a thread of its own. Should it block on a FIFO, the FIFO's other
// end is opened to release it, and the test fails instead of hanging.
template <typename F>
auto WithoutBlocking(const std::filesystem::path& fifo, F&& open) {
  // The future returned by std::async joins its thread when it is destroyed, so returning early
  // would still hang on a stuck open. That is why a timeout has to release the FIFO instead of
  // just giving up.
  auto result = std::async(std::launch::async, std::forward<F>(open));
  if (result.wait_for(30s) != std::future_status::ready) {
    ADD_FAILURE() << "blocked on " << fifo;
    // The read end comes first: with O_NONBLOCK it opens at once, while a non-blocking write-only
    // open fails with ENXIO as long as the FIFO has no reader. The reader frees an open waiting to
    // write, the writer one waiting to read.
    UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    // Both ends stay open during this wait, so the released thread can finish its open before they
    // close.
    result.wait_for(5s);
  }  // closing the writer lets a blocked read see the end
  return result.get();
}

// Holds one directory entry of each kind the file functions must tell apart: regular files, a
// FIFO, a folder and links to some of them. GoogleTest builds a new fixture and runs SetUp for
// every test, so a test may append to or replace these entries.
class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir / "plain.json", "{\"a\":1}");
    WriteText(dir / "victim.txt", "precious");
    // A fatal failure in SetUp keeps the test body from running. Without the FIFO, its cases would
    // meet a missing file instead.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "plain.json", dir / "link.json");
    std::filesystem::create_symlink(dir / "victim.txt", dir / "link_to_victim");
    std::filesystem::create_symlink(dir / "fifo", dir / "link_to_fifo");
  }

  test::TempDir dir;
};

// One read and its outcome. A row with FileError::None must lead to plain.json, because the loop
// compares every successful read with that file's text.
struct ReadCase {
  const char* name;
  std::string file;
  LinkPolicy links;
  FileError error;
  const char* reason;
};

TEST_F(SafeFileTest, ReadsOnlyRegularFilesAndNeverBlocks) {
  const std::vector<ReadCase> cases = {
      {"a regular file", "plain.json", LinkPolicy::Refuse, FileError::None, ""},
      {"a FIFO without a writer", "fifo", LinkPolicy::Refuse, FileError::NotRegular, "is not a regular file"},
      {"a link to a FIFO, followed", "link_to_fifo", LinkPolicy::Follow, FileError::NotRegular,
       "is not a regular file"},
      {"a directory", "folder", LinkPolicy::Follow, FileError::NotRegular, "is a directory"},
      {"a missing file", "absent.json", LinkPolicy::Follow, FileError::Missing, "does not exist"},
      {"a link where links are refused", "link.json", LinkPolicy::Refuse, FileError::Link, "is a symbolic link"},
      {"a link where links are followed", "link.json", LinkPolicy::Follow, FileError::None, ""},
      {"a device without end", "/dev/zero", LinkPolicy::Follow, FileError::NotRegular, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A name that starts with a slash, here /dev/zero, is used as it stands; the others are placed
    // in the temporary directory. front() requires that no row has an empty name.
    const std::filesystem::path path = c.file.front() == '/' ? std::filesystem::path(c.file) : dir / c.file;
    // Capturing by reference is sound because WithoutBlocking does not return before the thread
    // has finished. The FIFO is passed for every row, though only some of them touch it.
    const auto [text, problem] = WithoutBlocking(dir / "fifo", [&] {
      FileProblem p;
      std::string t = ReadRegularFileBounded(path, 1024, c.links, p);
      return std::make_pair(t, p);
    });
    EXPECT_EQ(problem.error, c.error);
    EXPECT_EQ(problem.reason, c.reason);
    // A refused read must also return an empty string, so no partial content slips through beside
    // the error.
    EXPECT_EQ(text, c.error == FileError::None ? "{\"a\":1}" : "");
  }
}

TEST_F(SafeFileTest, ReadsAreBoundedInSize) {
  WriteText(dir / "big.json", std::string(2048, 'x'));
  FileProblem problem;
  // The limit is inclusive: 2048 bytes pass a limit of 2048. With 2047 the result is empty, not
  // the first 2047 bytes.
  EXPECT_EQ(ReadRegularFileBounded(dir / "big.json", 2048, LinkPolicy::Refuse, problem), std::string(2048, 'x'));
  EXPECT_FALSE(problem);
  EXPECT_EQ(ReadRegularFileBounded(dir / "big.json", 2047, LinkPolicy::Refuse, problem), "");
  EXPECT_EQ(problem.error, FileError::TooLarge);
}

struct AppendCase {
  const char* name;
  std::string file;
  FileError error;
};

TEST_F(SafeFileTest, AppendsOnlyToRegularFilesAndNeverThroughALink) {
  const std::vector<AppendCase> cases = {
      {"a new file", "new.jsonl", FileError::None},
      {"an existing file", "plain.json", FileError::None},
      {"a link to another file", "link_to_victim", FileError::Link},
      {"a link to a FIFO", "link_to_fifo", FileError::Link},
      {"a FIFO without a reader", "fifo", FileError::NotRegular},
      {"a directory", "folder", FileError::NotRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only regular files are read here: reading the FIFO would block this test.
    const std::string before = c.error == FileError::None ? ReadText(dir / c.file) : "";
    // Only the descriptor's validity and the problem leave the lambda; the descriptor itself stays
    // local to it.
    const auto [valid, problem] = WithoutBlocking(dir / "fifo", [&] {
      FileProblem p;
      UniqueFd fd = AppendNoFollow(dir / c.file, p);
      if (fd.Valid()) {
        EXPECT_TRUE(WriteAll(fd.Get(), "+line\n"));
      }
      return std::make_pair(fd.Valid(), p);
    });
    EXPECT_EQ(problem.error, c.error);
    EXPECT_EQ(valid, c.error == FileError::None);
    if (c.error == FileError::None) {
      // For plain.json this expects {"a":1} followed by the new line, which shows that the file
      // was not truncated. For new.jsonl the text before is empty, so the line stands alone.
      EXPECT_EQ(ReadText(dir / c.file), before + "+line\n");
    }
  }
  // Had the append followed link_to_victim, the extra line would have ended up here.
  EXPECT_EQ(ReadText(dir / "victim.txt"), "precious");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "new.jsonl").c_str(), &info), 0);
  // Only new.jsonl was created by the append, so only its mode says anything about creation. The
  // mask 0777 drops the file type bits from st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Covers what the FIFO row of the append table cannot: without a reader, a non-blocking write-only
// open already fails by itself, whatever checks come after it.
TEST_F(SafeFileTest, AFifoWithAReaderIsStillRefusedForAppending) {
  // With a reader present a non-blocking open succeeds; the file type check must still refuse it.
  UniqueFd reader(::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK));
  // The reader must stay open until the append below has returned, or the FIFO would be without a
  // reader again.
  ASSERT_TRUE(reader.Valid());
  FileProblem problem;
  EXPECT_FALSE(AppendNoFollow(dir / "fifo", problem).Valid());
  EXPECT_EQ(problem.error, FileError::NotRegular);
}

TEST_F(SafeFileTest, TemporariesAreNewPrivateFilesUnderUnpredictableNames) {
  std::set<std::filesystem::path> names;
  for (int i = 0; i < 3; ++i) {
    std::filesystem::path temp;
    FileProblem problem;
    UniqueFd fd = CreateExclusiveTemp(dir / "remote_config.json", temp, problem);
    ASSERT_TRUE(fd.Valid()) << problem.reason;
    // The temporary has to sit beside its target, since a rename is atomic only within one file
    // system.
    EXPECT_EQ(temp.parent_path(), dir.Path());
    struct stat info {};
    // lstat looks at the entry itself; stat would report a link to a regular file as regular.
    ASSERT_EQ(::lstat(temp.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    names.insert(temp);
  }
  // Nothing is removed between rounds, so three different names mean that each call made a file of
  // its own.
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(SafeFileTest, AtomicReplacementNeverWritesThroughPlantedLinks) {
  // Links planted at the final name and at names a temporary could once be given.
  const std::filesystem::path target = dir / "remote_config.json";
  // An ordinary open for writing would follow this link and overwrite victim.txt.
  std::filesystem::create_symlink(dir / "victim.txt", target);
  // These names can be worked out beforehand: for process 4242 the second is
  // remote_config.json.tmp-4242.
  for (const std::string& suffix : std::vector<std::string>{".tmp", ".tmp-" + std::to_string(::getpid()), ".new"}) {
    std::filesystem::create_symlink(dir / "victim.txt", target.string() + suffix);
  }
  FileProblem problem;
  ASSERT_TRUE(WriteFileAtomically(target, "{\"b\":2}\n", problem)) << problem.reason;
  EXPECT_EQ(ReadText(dir / "victim.txt"), "precious");
  struct stat info {};
  ASSERT_EQ(::lstat(target.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));  // the link itself was replaced
  EXPECT_EQ(ReadText(target), "{\"b\":2}\n");
  // Nothing but the planted links and the new file is left behind.
  int temporaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    // rfind with position 0 tests for a prefix. The planted link ending in the process id has the
    // same prefix, so links are left out of the count.
    if (entry.path().filename().string().rfind("remote_config.json.tmp-", 0) == 0 && !entry.is_symlink()) {
      ++temporaries;
    }
  }
  EXPECT_EQ(temporaries, 0);
}

TEST_F(SafeFileTest, PrivateSubdirectoriesAreRealDirectories) {
  // The link leads to a real directory, so a check that follows links would accept it.
  std::filesystem::create_symlink(dir / "folder", dir / "link_to_folder");
  struct Case {
    const char* name;
    const char* dir;
    FileError error;
  };
  const std::vector<Case> cases = {
      {"a new folder", "analytics", FileError::None},
      {"an existing folder", "folder", FileError::None},
      {"a link to a folder", "link_to_folder", FileError::Link},
      {"a file", "plain.json", FileError::NotRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileProblem problem;
    EXPECT_EQ(EnsurePrivateSubdirectory(dir / c.dir, problem), c.error == FileError::None);
    EXPECT_EQ(problem.error, c.error);
  }
  struct stat info {};
  ASSERT_EQ(::stat((dir / "analytics").c_str(), &info), 0);
  // The mode is checked only on the folder that the call had to create; "folder" came from SetUp
  // with its own mode.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace dm
