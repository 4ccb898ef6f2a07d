// Salvaging a damaged store: all rows or none, whatever point a start is cut off at, and the damaged files kept.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>
#include <thread>
#include <ostream>

#include "platform/log.h"
#include "platform/services/prefs_table.h"
#include "platform/services/sqlite_store.h"
#include "platform/services/sqlite_store_files.h"
#include "file_bytes.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

namespace fs = std::filesystem;
using store_files::SalvageStep;

using test::ReadBytes;
using test::WriteBytes;

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
}

// What the store should read for every key: int, float and string values.
using Expected = std::map<std::string, std::string>;

std::string Describe(const SqliteStore& store, const std::string& key, KeyValueStore::Type type) {
  switch (type) {
    case KeyValueStore::Type::Int: return "int:" + std::to_string(store.GetInt(key, 0));
    case KeyValueStore::Type::Float: return "float:" + std::to_string(store.GetFloat(key, 0));
    case KeyValueStore::Type::String: return "string:" + store.GetString(key, "");
  }
  return "";
}

Expected Everything(const SqliteStore& store) {
  Expected all;
  for (const auto& [key, type] : store.Keys()) all[key] = Describe(store, key, type);
  return all;
}

// Inserts rows of every type under prefix in one transaction and notes what the store should read.
void InsertRows(sqlite3* db, const std::string& prefix, int count, Expected* expected) {
  Exec(db, "BEGIN");
  for (int i = 0; i < count; ++i) {
    const std::string key = prefix + std::to_string(i);
    switch (i % 3) {
      case 0:
        Exec(db, "INSERT INTO prefs VALUES ('" + key + "', 'int', " + std::to_string(i * 7 - 50) + ")");
        (*expected)[key] = "int:" + std::to_string(i * 7 - 50);
        break;
      case 1:
        Exec(db, "INSERT INTO prefs VALUES ('" + key + "', 'float', " + std::to_string(i) + ".5)");
        (*expected)[key] = "float:" + std::to_string(static_cast<float>(i + 0.5));
        break;
      default:
        Exec(db, "INSERT INTO prefs VALUES ('" + key + "', 'string', 'text of " + key + "')");
        (*expected)[key] = "string:text of " + key;
        break;
    }
  }
  Exec(db, "COMMIT");
}

// A store whose own table still reads but whose file fails the integrity check: a second table
// after it has its last pages overwritten. Some of the store's rows are only in the -wal.
Expected MakeDamagedStore(const fs::path& file) {
  Expected expected;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  Exec(db, prefs_table::kCreateSql);
  InsertRows(db, "file.", 300, &expected);
  Exec(db,
       "CREATE TABLE junk (n INTEGER, filler TEXT);"
       "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 400)"
       " INSERT INTO junk SELECT n, printf('%.80c', 'x') FROM c;");
  sqlite3_close(db);
  std::string bytes = ReadBytes(file);
  for (size_t i = bytes.size() - 2 * 4096; i < bytes.size(); ++i) bytes[i] = '\xA5';
  WriteBytes(file, bytes);

  sqlite3_open(file.c_str(), &db);
  Exec(db, "PRAGMA journal_mode=WAL");
  InsertRows(db, "wal.", 60, &expected);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
  ::unlink((file.string() + "-shm").c_str());  // SQLite rebuilds it; only the log holds rows
  return expected;
}

// The moved-aside databases beside file (not their companions).
std::vector<fs::path> AsideCopies(const fs::path& file) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(file.filename().string() + store_files::kAsideInfix) && !name.ends_with("-wal") &&
        !name.ends_with("-shm")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Files a salvage leaves only while it runs.
std::vector<std::string> Leftovers(const fs::path& file) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    const std::string base = file.filename().string();
    if (name.starts_with(base + store_files::kTempSuffix) || name.starts_with(base + store_files::kReadyInfix)) {
      found.push_back(name);
    }
  }
  return found;
}

SalvageStep gStopAt = SalvageStep::CopyBuilt;
void StopHere(SalvageStep step) {
  if (step == gStopAt) _exit(0);
}

// Opens the store in a child that ends at step of the salvage, as a kill there would.
void SalvageCutOffAt(const fs::path& dataDir, SalvageStep step) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    gStopAt = step;
    store_files::SetSalvageStepObserver(&StopHere);
    SqliteStore store(dataDir);
    _exit(1);  // the salvage never reached the step
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not stop at the step";
}

struct CutOff {
  const char* name;
  SalvageStep step;
  // What the next start says: it salvages again, or it finishes what was cut off.
  const char* nextStartSays;
};

void PrintTo(const CutOff& cut, std::ostream* out) { *out << cut.name; }

class SalvageCutOff : public ::testing::TestWithParam<CutOff> {
 protected:
  fs::path File() const { return dir / SqliteStore::FILE_NAME; }
  test::TempDir dir;
};

TEST_P(SalvageCutOff, TheNextStartEndsWithEveryRowAndTheDamagedFilesKept) {
  const Expected expected = MakeDamagedStore(File());
  const std::string damaged = ReadBytes(File());
  const std::string damagedLog = ReadBytes(File().string() + "-wal");
  ASSERT_FALSE(damagedLog.empty());

  SalvageCutOffAt(dir.Path(), GetParam().step);

  ScopedLogCapture log;
  {
    SqliteStore store(dir.Path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(Everything(store), expected);
  }
  EXPECT_GE(log.Count(GetParam().nextStartSays), 1) << "the next start did not say what it did";
  EXPECT_TRUE(Leftovers(File()).empty());
  const std::vector<fs::path> aside = AsideCopies(File());
  ASSERT_EQ(aside.size(), 1u) << "one damaged file, moved aside once";
  EXPECT_TRUE(ReadBytes(aside[0]) == damaged) << "the damaged file is kept byte for byte";
  EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == damagedLog) << "its log stays with it";

  log.Sink().Clear();
  SqliteStore again(dir.Path());
  EXPECT_EQ(Everything(again), expected);
  EXPECT_TRUE(log.Sink().Lines().empty()) << "the salvaged store opens cleanly";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SalvageCutOff,
    ::testing::Values(CutOff{"WhileTheCopyIsNotYetComplete", SalvageStep::CopyBuilt, "is damaged"},
                      CutOff{"WithTheCopyCompleteAndTheDamagedFileInPlace", SalvageStep::CopyComplete,
                             "Finished an interrupted salvage"},
                      CutOff{"WithTheDamagedFileMovedButNotItsLog", SalvageStep::DamagedMoved,
                             "Finished an interrupted salvage"},
                      CutOff{"WithEverythingMovedButTheCopyNotInPlace", SalvageStep::CompanionsMoved,
                             "Finished an interrupted salvage"}),
    [](const auto& info) { return std::string(info.param.name); });

int gPausedFd = -1;
void PauseAfterTheCopy(SalvageStep step) {
  if (step != SalvageStep::CopyBuilt) return;
  const char paused = 1;
  if (write(gPausedFd, &paused, 1) != 1) _exit(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The game and a prefs tool may both open a damaged store at the same moment.
TEST_F(SalvageCutOff, TwoProcessesOpeningADamagedStoreAtOnceSalvageItOnce) {
  const Expected expected = MakeDamagedStore(File());
  const std::string damaged = ReadBytes(File());
  int paused[2];
  ASSERT_EQ(pipe(paused), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(paused[0]);
    gPausedFd = paused[1];
    store_files::SetSalvageStepObserver(&PauseAfterTheCopy);
    SqliteStore store(dir.Path());
    _exit(store.IsPersistent() && Everything(store) == expected ? 0 : 3);
  }
  close(paused[1]);
  char byte = 0;
  ASSERT_EQ(read(paused[0], &byte, 1), 1) << "the first process did not reach its copy";
  close(paused[0]);
  const pid_t second = fork();  // opens while the first one's copy is still being made
  ASSERT_GE(second, 0);
  if (second == 0) {
    SqliteStore store(dir.Path());
    _exit(store.IsPersistent() && Everything(store) == expected ? 0 : 3);
  }
  for (const pid_t pid : {first, second}) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process did not see every row";
  }
  EXPECT_TRUE(Leftovers(File()).empty());
  const std::vector<fs::path> aside = AsideCopies(File());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(aside[0]) == damaged);
  SqliteStore store(dir.Path());
  EXPECT_EQ(Everything(store), expected);
}

TEST_F(SalvageCutOff, ACopyThatCannotBeMadeLeavesTheDamagedFileForTheNextStart) {
  const Expected expected = MakeDamagedStore(File());
  const std::string damaged = ReadBytes(File());
  fs::create_directory(File().string() + store_files::kTempSuffix);  // where the copy would be built
  {
    ScopedLogCapture log;
    SqliteStore store(dir.Path());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log.Count("cannot be salvaged now"), 1);
    EXPECT_EQ(Everything(store), expected) << "this session still sees every row";
  }
  EXPECT_TRUE(ReadBytes(File()) == damaged);
  EXPECT_TRUE(AsideCopies(File()).empty());

  fs::remove(File().string() + store_files::kTempSuffix);
  SqliteStore store(dir.Path());
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(Everything(store), expected);
  EXPECT_EQ(AsideCopies(File()).size(), 1u);
}

}  // namespace
}  // namespace dm
