// The SQLite store on disk: persistence, damaged files, a second process and a killed process.
#include "platform/services/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>

#include "platform/log.h"
#include "file_bytes.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// Lists the main files the store has moved aside, so one damaged store counts as one entry
// whatever log files went with it. Directory iteration has no defined order, hence the sort.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // A moved log keeps its suffix after the copy's name, as in prefs.sqlite3.corrupt-N-wal, so it
    // passes the prefix test and has to be ruled out by its ending.
    const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
    if (name.starts_with("prefs.sqlite3.corrupt-") && !companion) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Runs sql on the file with a plain connection, as the sqlite3 tool would; returns the first column of every row.
std::vector<std::string> RawQuery(const fs::path& file, const std::string& sql) {
  // Only the open is checked. A statement that fails shows up as missing rows in the caller's
  // comparison, or as a table that is not there.
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  // Opening a path that does not exist yet creates the database, which is how the schema cases
  // below build their files from nothing.
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** values, char**) {
        // SQL NULL arrives as a null pointer, from which no std::string can be built. The lambda
        // captures nothing so that it converts to SQLite's C callback, and the vector therefore
        // travels through the void pointer.
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
        // Any value but zero would make sqlite3_exec stop before the remaining rows.
        return 0;
      },
      &rows, nullptr);
  // When this was the last connection to a WAL database, closing it also checkpoints the log into
  // the main file. Tests that read the file's bytes after a RawQuery depend on that.
  sqlite3_close(db);
  return rows;
}

// GoogleTest builds a new fixture for each test, so no test sees a file left by another one.
class SqliteStoreFile : public ::testing::Test {
 protected:
  fs::path File() const { return dir / SqliteStore::FILE_NAME; }
  test::TempDir dir;
};

TEST_F(SqliteStoreFile, ValuesSurviveReopeningInAReadableTable) {
  {
    SqliteStore store(dir.Path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.FilePath(), File());
    store.SetInt("ClearedLevel", 12);
    store.SetFloat("Volume", 0.75f);
    store.SetString("SKIN_CHARACTER_UNLOCKED", "0,3,5");
    // WAL mode: the committed write sits in the log until a checkpoint.
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3-wal"));
  }
  // The inner block has destroyed the first store, so these values can only come from the disk.
  SqliteStore reopened(dir.Path());
  EXPECT_EQ(reopened.GetInt("ClearedLevel", 0), 12);
  // 0.75 is exact in binary, so the comparison needs no tolerance and the value also prints as
  // plain 0.75 in the table below.
  EXPECT_EQ(reopened.GetFloat("Volume", 0), 0.75f);
  EXPECT_EQ(reopened.GetString("SKIN_CHARACTER_UNLOCKED", ""), "0,3,5");

  // The journal mode is recorded in the database file itself, so a connection that never asked for
  // WAL still reports it.
  EXPECT_EQ(RawQuery(File(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // Pins the on-disk layout: one row per key, with the type as a word and the value readable by
  // other tools. A change here would affect files that already exist.
  EXPECT_EQ(RawQuery(File(), "SELECT key || '=' || type || ':' || value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"ClearedLevel=int:12", "SKIN_CHARACTER_UNLOCKED=string:0,3,5", "Volume=float:0.75"}));
}

// One way to spoil the store file: make receives the path where the store will look, and name
// becomes the suffix of the test's name.
struct DamagedFile {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// GoogleTest finds this through the argument's namespace; without it a failing case would print
// the struct as raw bytes.
void PrintTo(const DamagedFile& file, std::ostream* out) { *out << file.name; }

class DamagedStoreFile : public SqliteStoreFile, public ::testing::WithParamInterface<DamagedFile> {};

// Opening the store has to move the file, report it once and leave an empty working store in its
// place, and the next opening has to be silent.
TEST_P(DamagedStoreFile, IsMovedAsideWithAnErrorAndAFreshStoreWorks) {
  GetParam().make(File());
  // Taken after the damage and before the store opens, because these are the bytes the moved copy
  // must still hold.
  const std::string original = ReadBytes(File());
  // Capturing starts after make has run, since TruncatedDatabase opens a store of its own and its
  // output must not count here.
  ScopedLogCapture log;
  {
    SqliteStore store(dir.Path());
    EXPECT_TRUE(store.IsPersistent());
    // TruncatedDatabase did hold ClearedLevel = 9 before it was cut, so this also shows that
    // nothing is invented from a file whose rows are gone.
    EXPECT_FALSE(store.HasKey("ClearedLevel"));
    store.SetInt("ClearedLevel", 3);
    EXPECT_EQ(store.GetInt("ClearedLevel", 0), 3);
  }
  // A fatal assertion, because the next statement indexes the first line.
  ASSERT_EQ(log.Sink().Lines().size(), 1u);
  const LogLine& line = log.Sink().Lines()[0];
  EXPECT_EQ(line.level, LogLevel::Error);
  EXPECT_NE(line.message.find("is damaged"), std::string::npos) << line.message;

  const std::vector<fs::path> copies = CorruptCopies(dir.Path());
  ASSERT_EQ(copies.size(), 1u);
  // Compared with == inside EXPECT_TRUE so that a failure does not print thousands of binary
  // bytes.
  EXPECT_TRUE(ReadBytes(copies[0]) == original) << "the damaged file is kept byte for byte";
  EXPECT_NE(line.message.find(copies[0].string()), std::string::npos) << "the line names where the file went";

  log.Sink().Clear();
  SqliteStore again(dir.Path());
  EXPECT_EQ(again.GetInt("ClearedLevel", 0), 3);
  EXPECT_TRUE(log.Sink().Lines().empty()) << "the fresh store opens cleanly next time";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStoreFile,
    ::testing::Values(
        DamagedFile{"RandomBytes",
                    [](const fs::path& f) {
                      // A fixed seed gives the same bytes on each run and platform, as the
                      // standard defines this generator's output exactly.
                      std::mt19937 rng(7);
                      std::string bytes(8192, '\0');
                      for (char& c : bytes) c = static_cast<char>(rng());
                      WriteBytes(f, bytes);
                    }},
        DamagedFile{"PlainText", [](const fs::path& f) { WriteBytes(f, "ClearedLevel=3\nTotalCoin=120\n"); }},
        DamagedFile{"TruncatedDatabase",
                    [](const fs::path& f) {
                      { SqliteStore store(f.parent_path()); store.SetInt("ClearedLevel", 9); }
                      // The inner block has closed the store before the file is read. SQLite's
                      // file header is 100 bytes long, so the cut keeps the header and drops the
                      // schema and rows behind it.
                      WriteBytes(f, ReadBytes(f).substr(0, 100));
                    }},
        DamagedFile{"WrongSchema",
                    [](const fs::path& f) { RawQuery(f, "CREATE TABLE prefs (name TEXT, number INTEGER)"); }},
        // Shapes that have our column names but would lose or refuse writes.
        DamagedFile{"KeyNotUnique", [](const fs::path& f) { RawQuery(f, "CREATE TABLE prefs (key TEXT, type TEXT, value)"); }},
        DamagedFile{"KeyUniqueOnlyWithType",
                    [](const fs::path& f) {
                      // ('Level', 'int') and ('Level', 'string') can both exist under this
                      // constraint, so a write that changes a key's type would not replace the old
                      // row.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT, type TEXT, value, UNIQUE (key, type))");
                    }},
        DamagedFile{"ExtraNotNullColumn",
                    [](const fs::path& f) {
                      // An insert that names only key, type and value leaves owner NULL, and with
                      // no default the row is refused.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value, owner TEXT NOT NULL)");
                    }},
        DamagedFile{"ValueWithIntegerAffinity",
                    [](const fs::path& f) { RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value INTEGER)"); }},
        DamagedFile{"KeyWithIntegerAffinity",
                    [](const fs::path& f) { RawQuery(f, "CREATE TABLE prefs (key INTEGER PRIMARY KEY, type TEXT, value)"); }},
        DamagedFile{"KeyUniqueOnlyIgnoringCase",
                    [](const fs::path& f) {
                      // Under NOCASE "Level" and "level" are one key, while the store treats them
                      // as two, as the accepted shapes show.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT COLLATE NOCASE PRIMARY KEY, type TEXT, value)");
                    }},
        DamagedFile{"KeyUniqueOnlyForSomeRows",
                    [](const fs::path& f) {
                      // The partial index covers int rows only, so two string rows with the same
                      // key still fit in the table.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT, type TEXT, value);"
                                  "CREATE UNIQUE INDEX prefs_key ON prefs (key) WHERE type = 'int'");
                    }},
        DamagedFile{"TriggerThatRefusesWrites",
                    [](const fs::path& f) {
                      // The columns and the key are right in this one; it is the trigger that
                      // aborts each insert, so looking at the columns alone would not reveal it.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
                                  "CREATE TRIGGER no_writes BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
                    }},
        DamagedFile{"CheckThatRefusesText",
                    [](const fs::path& f) {
                      // Ints and floats pass this check and only strings are refused, so a trial
                      // with a number would not notice it.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value"
                                  " CHECK (typeof(value) <> 'text'))");
                    }},
        DamagedFile{"TypeCheckOfOnlyInts",
                    [](const fs::path& f) {
                      // The mirror case on the type column: an int row is accepted, a float or
                      // string row is not.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT CHECK (type = 'int'), value)");
                    }},
        DamagedFile{"GeneratedNotNullColumn",
                    [](const fs::path& f) {
                      // The generated column is NULL for string rows, which breaks its NOT NULL,
                      // and 1 for the other types. Only string writes fail.
                      RawQuery(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value,"
                                  " numeric AS (CASE WHEN type = 'string' THEN NULL ELSE 1 END) NOT NULL)");
                    }},
        DamagedFile{"View",
                    [](const fs::path& f) {
                      // The view offers the right column names, but SQLite does not insert into a
                      // view that has no INSTEAD OF trigger.
                      RawQuery(f, "CREATE TABLE t (key TEXT PRIMARY KEY, type TEXT, value);"
                                  "CREATE VIEW prefs AS SELECT * FROM t");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Tables that differ from the one the store creates but keep every write: used as they are.
class AcceptedShape : public SqliteStoreFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(AcceptedShape, IsUsedAsItIsAndKeepsOneRowPerKey) {
  RawQuery(File(), GetParam());
  // A row from outside the store: reading 6 back shows that the table was adopted and not replaced
  // by an empty one.
  RawQuery(File(), "INSERT INTO prefs (key, type, value) VALUES ('ClearedLevel', 'int', 6)");
  ScopedLogCapture log;
  {
    SqliteStore store(dir.Path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("ClearedLevel", 0), 6);
    store.SetInt("ClearedLevel", 7);
    // Differs from the other key only in case, so a table that folded case would end up with one
    // row here.
    store.SetString("clearedlevel", "another key");
  }
  // The streamed message is evaluated only when the expectation fails, so indexing the first line
  // is fine while the log is empty.
  EXPECT_TRUE(log.Sink().Lines().empty()) << log.Sink().Lines()[0].message;
  EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
  // The 7 has replaced the 6 in its row. Binary order puts the capital C before the small one,
  // which fixes the order of the two results.
  EXPECT_EQ(RawQuery(File(), "SELECT key || '=' || value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"ClearedLevel=7", "clearedlevel=another key"}));
}

// Between them the shapes vary where uniqueness comes from (primary key, UNIQUE or a separate
// index), the case of the names, which SQL ignores, and the presence of a rowid, which WITHOUT
// ROWID tables lack.
INSTANTIATE_TEST_SUITE_P(
    Tables, AcceptedShape,
    ::testing::Values("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value)",
                      "CREATE TABLE prefs (key TEXT UNIQUE NOT NULL, type TEXT NOT NULL, value NOT NULL)",
                      "CREATE TABLE prefs (key TEXT, type TEXT, value); CREATE UNIQUE INDEX prefs_key ON prefs (key)",
                      "CREATE TABLE PREFS (KEY TEXT PRIMARY KEY, TYPE TEXT, VALUE BLOB)",
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN ('int', "
                      "'float', 'string')), value NOT NULL) WITHOUT ROWID"));

// A table without a unique key holds a row per write of a key; the last one written is the value.
TEST_F(SqliteStoreFile, ATableWithoutAUniqueKeyIsSalvagedWithTheLatestValueOfEachKey) {
  // ClearedLevel is inserted as 3 and later as 5, with another key in between, so taking the first
  // row found would give the wrong answer.
  RawQuery(File(),
           "CREATE TABLE prefs (key TEXT, type TEXT, value);"
           "INSERT INTO prefs VALUES ('ClearedLevel', 'int', 3), ('TotalCoin', 'int', 10),"
           " ('ClearedLevel', 'int', 5)");
  ScopedLogCapture log;
  {
    SqliteStore store(dir.Path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("ClearedLevel", 0), 5);
    EXPECT_EQ(store.GetInt("TotalCoin", 0), 10);
    store.SetInt("ClearedLevel", 6);
  }
  // Matches the stated reason as well, so a salvage set off by some other complaint would not
  // pass.
  EXPECT_EQ(log.Count("is damaged (schema: the key column of table prefs is not unique"), 1);
  SqliteStore again(dir.Path());
  EXPECT_EQ(again.GetInt("ClearedLevel", 0), 6) << "the write after the salvage is the one read back";
}

TEST_F(SqliteStoreFile, DamagedFileTakesItsLogFilesAlong) {
  WriteBytes(File(), "not a database at all, just text that is long enough to have a header");
  // A log left beside the fresh database would carry the name SQLite expects for that database's
  // own log, so both companions have to leave together with the main file.
  WriteBytes(dir / "prefs.sqlite3-wal", "stale log");
  WriteBytes(dir / "prefs.sqlite3-shm", "stale shared memory");
  ScopedLogCapture log;
  SqliteStore store(dir.Path());
  const std::vector<fs::path> copies = CorruptCopies(dir.Path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(ReadBytes(copies[0].string() + "-wal") == "stale log");
  EXPECT_TRUE(fs::exists(copies[0].string() + "-shm"));  // an index SQLite rebuilds; only its presence matters
  // The new store needs files of its own under the names that were just vacated, so a write has to
  // work after the move.
  store.SetInt("TotalCoin", 5);
  EXPECT_EQ(store.GetInt("TotalCoin", 0), 5);
}

TEST_F(SqliteStoreFile, ReadableRowsOfADamagedFileAreCarriedOver) {
  {
    SqliteStore store(dir.Path());
    store.SetInt("ClearedLevel", 41);
    store.SetString("SKIN_CHARACTER_UNLOCKED", "0,2");
  }
  // Another table fills the pages after the store's; wreck its last pages so the integrity check fails
  // while the store's own table still reads.
  RawQuery(File(),
           "CREATE TABLE junk (n INTEGER, filler TEXT);"
           "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 400)"
           " INSERT INTO junk SELECT n, printf('%.80c', 'x') FROM c;");
  // The RawQuery connection is closed by now, so the filler rows are in the main file and not in
  // the log.
  std::string bytes = ReadBytes(File());
  // 400 rows of 80 characters take well over 30 KB. More than four pages of 4096 bytes means that
  // wrecking the last two stays clear of the store's own pages at the front.
  ASSERT_GT(bytes.size(), 4u * 4096);
  for (size_t i = bytes.size() - 2 * 4096; i < bytes.size(); ++i) bytes[i] = '\xA5';
  WriteBytes(File(), bytes);

  ScopedLogCapture log;
  SqliteStore store(dir.Path());
  // Two keys were written, so two values are recovered; the junk table's rows do not count. This
  // line comes in addition to the single damage report.
  EXPECT_TRUE(log.Sink().ContainsExactly("Recovered 2 values from the damaged key-value store"));
  EXPECT_EQ(log.Count("is damaged"), 1);
  EXPECT_EQ(CorruptCopies(dir.Path()).size(), 1u);
  EXPECT_EQ(store.GetInt("ClearedLevel", 0), 41);
  EXPECT_EQ(store.GetString("SKIN_CHARACTER_UNLOCKED", ""), "0,2");
}

TEST_F(SqliteStoreFile, AMissingDirectoryFallsBackToMemoryWithoutMovingAnything) {
  ScopedLogCapture log;
  SqliteStore store(dir / "no" / "such" / "dir");
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_EQ(log.Count("keeping values in memory for this session"), 1);
  store.SetInt("TotalCoin", 30);
  EXPECT_EQ(store.GetInt("TotalCoin", 0), 30);
  // The missing path is no damaged file, so nothing may be renamed, not even in the existing
  // parent directory.
  EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
}

// A fault that keeps the store from being opened although its file is fine, and its removal.
struct OpenFault {
  const char* name;
  std::function<void(const fs::path& file)> make;
  // Has to bring the store file back byte for byte, because the test compares its contents
  // afterwards.
  std::function<void(const fs::path& file)> undo;
  // The part of the log line that names the cause, so a case cannot pass by failing for another
  // reason.
  const char* why;
};

void PrintTo(const OpenFault& fault, std::ostream* out) { *out << fault.name; }

class UnopenableStore : public SqliteStoreFile, public ::testing::WithParamInterface<OpenFault> {};

// Opens the store three times: healthy to fill it, with the fault in place, and after the fault is
// gone. Only the middle session runs in memory.
TEST_P(UnopenableStore, StaysInPlaceWhileTheSessionRunsOnMemoryAndKeepsEveryValueForLater) {
  {
    SqliteStore store(dir.Path());
    store.SetInt("ClearedLevel", 12);
    store.SetString("SKIN_CHARACTER_UNLOCKED", "0,3,5");
  }
  // Read after the first store is closed, so later comparisons are against a file at rest.
  const std::string bytes = ReadBytes(File());
  GetParam().make(File());
  {
    ScopedLogCapture log;
    SqliteStore store(dir.Path());
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_EQ(log.Sink().Lines().size(), 1u);
    const std::string& line = log.Sink().Lines()[0].message;
    EXPECT_EQ(log.Sink().Lines()[0].level, LogLevel::Error);
    EXPECT_NE(line.find("Cannot open the key-value store " + File().string() + " ("), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().why), std::string::npos) << line;
    EXPECT_NE(line.find("leaving it as it is"), std::string::npos) << line;
    // Written to memory only. The byte comparison after the fault is removed would fail if this
    // value had reached the file.
    store.SetInt("TotalCoin", 40);
    EXPECT_EQ(store.GetInt("TotalCoin", 0), 40) << "the session goes on in memory";
  }
  EXPECT_TRUE(CorruptCopies(dir.Path()).empty());
  // Undone before the bytes are compared, since in the link case the path is a symbolic link until
  // then.
  GetParam().undo(File());
  EXPECT_TRUE(ReadBytes(File()) == bytes) << "the file is left as it was";

  ScopedLogCapture log;
  SqliteStore store(dir.Path());
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_TRUE(log.Sink().Lines().empty());
  EXPECT_EQ(store.GetInt("ClearedLevel", 0), 12);
  EXPECT_EQ(store.GetString("SKIN_CHARACTER_UNLOCKED", ""), "0,3,5");
}

// Faults a test can make even as root, who may open any file; permissions are covered end to end.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnopenableStore,
    ::testing::Values(
        OpenFault{"LogIsADirectory", [](const fs::path& f) { fs::create_directory(f.string() + "-wal"); },
                  [](const fs::path& f) { fs::remove(f.string() + "-wal"); }, "prefs.sqlite3-wal is a directory"},
        OpenFault{"SharedMemoryIsADirectory", [](const fs::path& f) { fs::create_directory(f.string() + "-shm"); },
                  [](const fs::path& f) { fs::remove(f.string() + "-shm"); }, "prefs.sqlite3-shm is a directory"},
        OpenFault{"LogIsAFifo", [](const fs::path& f) { mkfifo((f.string() + "-wal").c_str(), 0600); },
                  [](const fs::path& f) { fs::remove(f.string() + "-wal"); }, "prefs.sqlite3-wal is not a regular file"},
        OpenFault{"StoreIsALinkToTheRealFile",
                  [](const fs::path& f) {
                    // The real file has to move away first to free its name for the link.
                    fs::rename(f, f.string() + ".real");
                    fs::create_symlink(f.string() + ".real", f);
                  },
                  [](const fs::path& f) {
                    // Removing a symbolic link deletes the link and leaves its target, which then
                    // gets its old name back.
                    fs::remove(f);
                    fs::rename(f.string() + ".real", f);
                  },
                  "prefs.sqlite3 is a symbolic link"}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits for a child and returns its exit status, or -1 when it did not exit normally.
int ExitStatus(pid_t pid) {
  int status = 0;
  // A child ended by a signal also gives -1, so a crash cannot be mistaken for exit status 0.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SqliteStoreFile, TwoProcessesWritingAtOnceLeaveAConsistentStore) {
  constexpr int kWrites = 250;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child that kept its own copy of the write end would never see end of file on the gate
      // and would wait forever.
      close(gate[1]);
      char go;
      // Nobody writes to the gate, so the read returns 0 once the last write end is closed;
      // anything else is reported as 100.
      if (read(gate[0], &go, 1) != 0) _exit(100);  // both start when the parent closes the gate
      int failures = 0;
      {
        Log::AddSink(std::make_shared<StderrSink>());
        // Opened after the fork, as an SQLite connection must not be carried from one process into
        // another.
        SqliteStore store(dir.Path());
        if (!store.IsPersistent()) _exit(101);
        for (int i = 0; i < kWrites; ++i) {
          failures += store.TrySetInt("p" + std::to_string(p) + ".n" + std::to_string(i), i) ? 0 : 1;
          // Both children overwrite this one key, with 0 to 249 from the first and 1000 to 1249
          // from the second, so the survivor tells who wrote last.
          failures += store.TrySetInt("shared", p * 1000 + i) ? 0 : 1;
          failures += store.GetInt("p" + std::to_string(p) + ".n" + std::to_string(i), -1) == i ? 0 : 1;
        }
      }
      // An exit status keeps only eight bits, so 256 failures would read as 0. The cap of 99 also
      // stays below the codes 100 and 101. _exit skips the test runner's cleanup, which belongs to
      // the parent, and the block above has already closed the store.
      _exit(failures > 99 ? 99 : failures);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  // Both children exist by now, so closing the last write end releases them together.
  close(gate[1]);
  for (pid_t pid : children) EXPECT_EQ(ExitStatus(pid), 0);

  EXPECT_EQ(RawQuery(File(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  ScopedLogCapture log;
  SqliteStore store(dir.Path());
  EXPECT_TRUE(log.Sink().Lines().empty());
  // 250 keys from each child and the shared one make 501.
  EXPECT_EQ(store.Keys().size(), 2u * kWrites + 1);
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      ASSERT_EQ(store.GetInt("p" + std::to_string(p) + ".n" + std::to_string(i), -1), i);
    }
  }
  const int shared = store.GetInt("shared", -1);
  // Each child writes its values in rising order, so whoever came last left its own final value:
  // 249 or 1249.
  EXPECT_TRUE(shared == kWrites - 1 || shared == 1000 + kWrites - 1) << shared;
}

// Starts a child that runs body(store, reportFd) and returns its pid and the read end of its report pipe.
std::pair<pid_t, int> SpawnWriter(const fs::path& dataDir, const std::function<void(SqliteStore&, int)>& body) {
  int report[2];
  // A pid of -1, here or from a failed fork, stops the callers at their check that the pid is
  // positive.
  if (pipe(report) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    SqliteStore store(dataDir);
    body(store, report[1]);
    // Staying in this scope keeps the store from being destroyed, so the file never gets an
    // orderly close.
    for (;;) pause();  // wait to be killed
  }
  // With the parent's copy closed, the child holds the only write end, and its death ends the
  // parent's reads.
  close(report[1]);
  return {pid, report[0]};
}

void KillHard(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  // Waiting makes sure the process is gone, along with its file locks, before the caller opens the
  // store again.
  waitpid(pid, &status, 0);
  // A child that gave up with _exit would fail here, so the test knows the kill really interrupted
  // it.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(SqliteStoreFile, AValueWrittenJustBeforeSigkillIsThereAfterwards) {
  auto [pid, reportFd] = SpawnWriter(dir.Path(), [](SqliteStore& store, int fd) {
    store.SetInt("ClearedLevel", 17);
    store.SetString("Unlocked", "AQID");
    store.SetFloat("Volume", 0.25f);
    const char done = 1;
    if (write(fd, &done, 1) != 1) _exit(1);
  });
  ASSERT_GT(pid, 0);
  char done = 0;
  // Blocks until all three setters have returned. Had the child died early, the read would give 0
  // and stop the test.
  ASSERT_EQ(read(reportFd, &done, 1), 1);
  KillHard(pid);
  close(reportFd);

  SqliteStore store(dir.Path());
  EXPECT_EQ(store.GetInt("ClearedLevel", 0), 17);
  EXPECT_EQ(store.GetString("Unlocked", ""), "AQID");
  EXPECT_EQ(store.GetFloat("Volume", 0), 0.25f);
}

TEST_F(SqliteStoreFile, AKillInTheMiddleOfWritingKeepsEveryWriteThatReturned) {
  auto [pid, reportFd] = SpawnWriter(dir.Path(), [](SqliteStore& store, int fd) {
    for (int i = 1;; ++i) {
      store.SetInt("Counter", i);
      // An int is far below the size up to which pipe writes are atomic, so reports never arrive
      // in pieces. A full pipe only makes the child wait.
      if (write(fd, &i, sizeof i) != sizeof i) _exit(1);  // reported only after the write returned
    }
  });
  ASSERT_GT(pid, 0);
  int last = 0;
  // Waiting for 300 reports puts the kill well inside the loop, after the store has been opened
  // and written many times.
  for (int seen = 0; seen < 300; ++seen) ASSERT_EQ(read(reportFd, &last, sizeof last), static_cast<ssize_t>(sizeof last));
  KillHard(pid);
  // Reports can still sit in the pipe after the kill. Draining them to end of file yields the last
  // write known to have returned.
  for (int value; read(reportFd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);) last = value;
  close(reportFd);

  ScopedLogCapture log;
  SqliteStore store(dir.Path());
  EXPECT_TRUE(log.Sink().Lines().empty());
  const int stored = store.GetInt("Counter", 0);
  // With 412 as the last report, 412 or 413 may be stored: the child can be killed after a write
  // is committed but before it is reported.
  EXPECT_GE(stored, last);
  EXPECT_LE(stored, last + 1) << "at most the write in flight when the kill landed";
}

}  // namespace
}  // namespace dm
