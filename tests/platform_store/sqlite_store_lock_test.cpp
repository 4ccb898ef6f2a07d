// Writes that meet another writer's lock: kept, read, retried from the main thread's queue, never dropped.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/services/sqlite_store.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

// Another connection that holds the store's write lock, as the sqlite3 tool or a prefs command would.
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &_db);
    EXPECT_EQ(sqlite3_exec(_db, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('ByTheTool', 'int', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(_db);
  }
  ~WriteLock() { Release(); }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  void Release() {
    if (!_db) return;
    sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(_db);
    _db = nullptr;
  }

 private:
  sqlite3* _db = nullptr;
};

// The value under key as a plain connection reads it from the file ("" when absent).
std::string InFile(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string value;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(statement) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

class LockedStore : public ::testing::Test {
 protected:
  void SetUp() override { MainThread::Clear(); }
  void TearDown() override { MainThread::Clear(); }
  fs::path File() const { return dir / SqliteStore::FILE_NAME; }
  // Retries as soon as they are asked for, so a test drives them frame by frame without waiting.
  static SqliteStore::Options NoRetryPause() { return {SqliteStore::PLAY_WRITE_WAIT_MS, 0}; }
  test::TempDir dir;
};

TEST_F(LockedStore, AWriteThatMeetsALockIsKeptAndReadAndWrittenOnceTheLockIsGone) {
  SqliteStore store(dir.Path(), NoRetryPause());
  store.SetInt("ClearedLevel", 1);
  ScopedLogCapture log;
  WriteLock lock(File());
  store.SetInt("ClearedLevel", 2);
  store.SetString("SKIN_CHARACTER_UNLOCKED", "0,3");
  store.SetInt("ClearedLevel", 3);

  EXPECT_EQ(store.PendingCount(), 2u);
  EXPECT_EQ(store.GetInt("ClearedLevel", 0), 3) << "reads see the waiting value";
  EXPECT_EQ(store.GetString("SKIN_CHARACTER_UNLOCKED", ""), "0,3");
  EXPECT_EQ(store.TypeOf("SKIN_CHARACTER_UNLOCKED"), KeyValueStore::Type::String);
  EXPECT_EQ(InFile(File(), "ClearedLevel"), "1");
  EXPECT_EQ(log.Count("yet (database is locked)"), 1) << "one error per lock, not per write";

  // A frame while the lock still holds: the retry fails and is queued again.
  EXPECT_TRUE(MainThread::HasPending());
  MainThread::RunPending();
  EXPECT_EQ(store.PendingCount(), 2u);
  EXPECT_TRUE(MainThread::HasPending());

  lock.Release();
  MainThread::RunPending();
  EXPECT_EQ(store.PendingCount(), 0u);
  EXPECT_FALSE(MainThread::HasPending()) << "nothing left to retry";
  EXPECT_EQ(InFile(File(), "ClearedLevel"), "3");
  EXPECT_EQ(InFile(File(), "SKIN_CHARACTER_UNLOCKED"), "0,3");
  EXPECT_EQ(InFile(File(), "ByTheTool"), "1") << "the other writer's row is kept too";
  EXPECT_EQ(log.Count("wrote the 2 values that had to wait"), 1);
}

TEST_F(LockedStore, ValuesStillWaitingWhenTheStoreClosesAreWritten) {
  {
    SqliteStore store(dir.Path());
    WriteLock lock(File());
    store.SetInt("TotalCoin", 140);
    ASSERT_EQ(store.PendingCount(), 1u);
    lock.Release();
  }
  EXPECT_EQ(InFile(File(), "TotalCoin"), "140");
}

TEST_F(LockedStore, FlushSaysWhetherAnythingStillWaits) {
  SqliteStore store(dir.Path());
  WriteLock lock(File());
  store.SetInt("RoomLevel", 4);
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(store.PendingCount(), 1u);
  lock.Release();
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(InFile(File(), "RoomLevel"), "4");
}

TEST_F(LockedStore, ARetryQueuedForAStoreThatIsGoneDoesNothing) {
  {
    SqliteStore store(dir.Path());
    WriteLock lock(File());
    store.SetInt("TotalCoin", 9);
    ASSERT_TRUE(MainThread::HasPending());
    lock.Release();
  }
  MainThread::RunPending();  // under the sanitizer, a retry reaching the freed store would be caught here
  EXPECT_EQ(InFile(File(), "TotalCoin"), "9");
}

TEST_F(LockedStore, AToolWriteWaitsForAWriterThatHoldsTheLockForAMoment) {
  { SqliteStore create(dir.Path()); }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    WriteLock lock(File());
    const char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(1);
    // Far longer than a frame's wait, far shorter than the tools' one.
    static_assert(300 > 10 * SqliteStore::PLAY_WRITE_WAIT_MS && 300 < SqliteStore::TRY_WRITE_WAIT_MS / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.Release();
    _exit(0);
  }
  close(ready[1]);
  char go = 0;
  ASSERT_EQ(read(ready[0], &go, 1), 1);
  close(ready[0]);

  SqliteStore store(dir.Path());
  EXPECT_TRUE(store.TrySetInt("ClearedLevel", 8)) << store.LastError();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(InFile(File(), "ClearedLevel"), "8");
  EXPECT_EQ(InFile(File(), "ByTheTool"), "1");
}

}  // namespace
}  // namespace dm
