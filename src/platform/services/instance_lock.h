// A lock file in the data directory that one game process holds for its whole life.
#pragma once

#include <filesystem>
#include <string>

namespace dm {

// Two games on one data directory would overwrite each other's progress; the second one to
// start finds the lock taken and refuses. The lock is an flock on <dir>/FILE_NAME, so the kernel
// drops it when the process ends however it ends (no stale lock after a crash or SIGKILL). The
// file holds the holder's process id, for the refusal's message.
class InstanceLock {
 public:
  static constexpr const char* FILE_NAME = "doodlemere.lock";

  enum class Result {
    Acquired,
    HeldByAnother,  // another process holds it: do not start
    Unusable,       // the lock file cannot be made (see Error()); nothing is locked
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting. The file is opened only as a regular file, never through a
  // symbolic link.
  Result Acquire(const std::filesystem::path& dataDir);
  void Release();
  bool Held() const { return _fd >= 0; }

  // For HeldByAnother: the holder's process id as written in the file (empty if unknown).
  const std::string& Holder() const { return _holder; }
  // For Unusable: what went wrong.
  const std::string& Error() const { return _error; }

 private:
  int _fd = -1;
  std::string _holder;
  std::string _error;
};

}  // namespace dm
