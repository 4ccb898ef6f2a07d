// The store's files on disk: which may be opened, and swapping a salvaged copy in for a damaged store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/prefs_table.h"

namespace dm::store_files {

// A salvage is all or nothing. The rows are written into <file>.salvage-tmp in one transaction
// and synced; renaming it to <file>.salvaged-<stamp> marks the copy complete; then the damaged
// file and its -wal, -shm and -journal move to <file>.corrupt-<stamp>; renaming the copy to
// <file> ends it. A start cut off anywhere leaves either the damaged file in place (with at most
// a temporary copy, which is dropped) or a complete copy, which the next start puts in place.
inline constexpr const char* kTempSuffix = ".salvage-tmp";
inline constexpr const char* kReadyInfix = ".salvaged-";
inline constexpr const char* kAsideInfix = ".corrupt-";

// Held while a process opens the store in dir (finishing or making a salvage), so that two
// processes opening a damaged store at once never work on the same temporary copy: the second
// waits for the first and then finds a store. An flock on the directory itself, freed however
// the holder ends.
class OpeningLock {
 public:
  // Waits up to timeoutMs; Held() says whether the lock was got.
  OpeningLock(const std::filesystem::path& dir, int timeoutMs);
  ~OpeningLock();
  OpeningLock(const OpeningLock&) = delete;
  OpeningLock& operator=(const OpeningLock&) = delete;
  bool Held() const { return _fd >= 0 && _held; }

 private:
  int _fd = -1;
  bool _held = false;
};

// Why path may not be opened: a symbolic link, a directory or another special file. Nothing when
// it is a regular file or absent.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path);

// Finishes whatever a start cut off during a salvage left behind (see above), and moves log files
// that have no database aside so they are never replayed into a new one. Logs what it did.
void FinishInterruptedSalvage(const std::filesystem::path& file);

// Whether a complete salvaged copy still waits beside file (FinishInterruptedSalvage could not put
// it in place): no new store may be started over it.
bool SalvagedCopyWaiting(const std::filesystem::path& file);

struct SalvageOutcome {
  bool replaced = false;         // the salvaged copy is in place as file
  bool damagedMoved = false;     // the damaged file went to aside
  std::filesystem::path aside;   // where the damaged file went (or was to go)
  std::string error;             // what stopped it, when not replaced
};

// The points between the steps of a salvage, where a kill may cut it off.
enum class SalvageStep { CopyBuilt, CopyComplete, DamagedMoved, CompanionsMoved };
// Tests install a function that is called at each point (to end a child process there).
using SalvageStepObserver = void (*)(SalvageStep step);
void SetSalvageStepObserver(SalvageStepObserver observer);

// Swaps a store holding exactly rows in for the damaged file, as described above.
SalvageOutcome Salvage(const std::filesystem::path& file, const prefs_table::Rows& rows);

}  // namespace dm::store_files
