// Cost of one stored int write through SqliteStore, next to a bare prepared SQLite insert in the same mode.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/main_thread.h"
#include "platform/services/sqlite_store.h"

namespace {

// A fresh directory under the system temp dir, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "doodlemere-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) _path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

void BM_SqliteStoreSetInt(benchmark::State& state) {
  ScratchDir dir;
  dm::SqliteStore store(dir.Path());
  if (!store.IsPersistent()) state.SkipWithError("store did not open a file");
  const std::string key = "ClearedLevel";
  int value = 0;
  for (auto _ : state) store.SetInt(key, ++value);
}
BENCHMARK(BM_SqliteStoreSetInt);

// The floor: one prepared INSERT OR REPLACE per transaction into a key-value table of the same
// shape (WITHOUT ROWID), WAL with synchronous=NORMAL, no store around it.
void BM_BarePreparedInsert(benchmark::State& state) {
  ScratchDir dir;
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  const std::string file = (dir.Path() / "bare.sqlite3").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                       "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1,
                         SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot set up the bare database");
  }
  const std::string key = "ClearedLevel";
  int value = 0;
  for (auto _ : state) {
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, ++value);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(BM_BarePreparedInsert);

// Reads happen far more often than writes (every label refresh); for scale.
void BM_SqliteStoreGetInt(benchmark::State& state) {
  ScratchDir dir;
  dm::SqliteStore store(dir.Path());
  const std::string key = "TotalCoin";
  store.SetInt(key, 120);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key, 0));
}
BENCHMARK(BM_SqliteStoreGetInt);

// Frames of play while another process holds the store's write lock: one write and one turn of
// the main thread's queue (where the store retries) per frame. worst_ms is the longest frame the
// store caused; it stays near PLAY_WRITE_WAIT_MS, never the seconds of the busy timeout.
void BM_SqliteStoreFramesWhileAnotherWriterHoldsTheLock(benchmark::State& state) {
  ScratchDir dir;
  dm::SqliteStore store(dir.Path());
  store.SetInt("ClearedLevel", 0);
  sqlite3* other = nullptr;
  const std::string file = (dir.Path() / dm::SqliteStore::FILE_NAME).string();
  if (sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
      sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('Tool', 'int', 1)", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot take the lock");
  }
  double worst = 0;
  int value = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.SetInt("ClearedLevel", ++value);
    dm::MainThread::RunPending();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["worst_ms"] = worst;
  state.counters["pending"] = static_cast<double>(store.PendingCount());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  if (!store.Flush()) state.SkipWithError("the waiting value was not written after the lock");
  dm::MainThread::Clear();
}
BENCHMARK(BM_SqliteStoreFramesWhileAnotherWriterHoldsTheLock)->Iterations(2000);

}  // namespace
