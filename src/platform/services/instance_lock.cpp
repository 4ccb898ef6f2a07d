// The data directory's instance lock: an flock held on a small file for the life of the process.
#include "platform/services/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace dm {

// Keeps an exclusive flock for as long as _fd stays open. Acquire() first gives up any lock this
// object holds, and stores the descriptor only once the new lock is taken; the failure paths close
// it and leave Held() false. Releasing leaves the file in place.
InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(const std::filesystem::path& dataDir) {
  Release();
  _holder.clear();
  _error.clear();
  const std::filesystem::path file = dataDir / FILE_NAME;
  // O_CLOEXEC matters because an flock belongs to the open file: a program started by exec would
  // otherwise inherit it and keep the lock alive.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    _error = file.string() + ": " + (errno == ELOOP ? std::string("is a symbolic link") : std::strerror(errno));
    return Result::Unusable;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    _error = file.string() + ": not a regular file";
    ::close(fd);
    return Result::Unusable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved because the calls below may change errno.
    const int error = errno;
    if (error == EWOULDBLOCK) {
      char text[32] = {};
      const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      // Reads leading digits only; an empty file or a failed read leaves the holder empty.
      for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) _holder += text[i];
      ::close(fd);
      return Result::HeldByAnother;
    }
    _error = file.string() + ": " + std::strerror(error);
    ::close(fd);
    return Result::Unusable;
  }
  // Written only under the lock, so a refused process leaves the holder's id alone.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The id is only for messages; the lock itself holds.
  }
  _fd = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (_fd < 0) return;
  ::flock(_fd, LOCK_UN);
  ::close(_fd);
  _fd = -1;
}

}  // namespace dm
