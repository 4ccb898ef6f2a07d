// Regular-file-only reads, link-refusing appends and exclusive temporaries for atomic replacement.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dm {
namespace {

// Wraps POSIX file calls so that callers get an owned descriptor or a FileProblem with a loggable
// reason. The open functions clear the problem first, open without blocking, then check the opened
// descriptor before handing it out. Atomic replacement chains the pieces: exclusive temporary,
// full write, sync, close, rename, then a sync of the directory. Failures are read from errno, so
// it has to be converted before another system call can overwrite it.
FileProblem Problem(FileError error, std::string reason) { return FileProblem{error, std::move(reason)}; }

FileProblem FromErrno(int err) {
  if (err == ENOENT) return Problem(FileError::Missing, "does not exist");
  if (err == ELOOP) return Problem(FileError::Link, "is a symbolic link");
  if (err == EISDIR) return Problem(FileError::NotRegular, "is a directory");
  // Opening a FIFO for writing without a reader, non-blocking, fails this way.
  if (err == ENXIO) return Problem(FileError::NotRegular, "is not a regular file");
  return Problem(FileError::Io, std::strerror(err));
}

// Refuses anything but a regular file; the open itself was non-blocking, later I/O should block.
bool CheckRegularAndBlock(int fd, FileProblem& problem) {
  // Examines the descriptor rather than the path, so the answer holds for the file actually opened
  // even if the name is replaced meanwhile.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    problem = FromErrno(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = Problem(FileError::NotRegular, S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file");
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clears only the non-blocking bit, which leaves O_APPEND in force for descriptors from
  // AppendNoFollow.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // Closes the descriptor held so far, which would leak otherwise. The self-check above matters
    // because Reset would close the very descriptor about to be taken over.
    Reset();
    _fd = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = _fd;
  _fd = -1;
  return fd;
}

bool UniqueFd::Reset() {
  if (_fd < 0) return true;
  const bool ok = ::close(_fd) == 0;
  // Forgotten even when close failed, so the destructor can't close the same number again after it
  // has been reused for another file.
  _fd = -1;
  return ok;
}

UniqueFd OpenRegularFileForReading(const std::filesystem::path& path, LinkPolicy links, FileProblem& problem) {
  problem = {};
  // O_NONBLOCK keeps the open from waiting for a FIFO's writer, O_NOCTTY keeps a terminal from
  // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs started
  // later.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (links == LinkPolicy::Refuse) flags |= O_NOFOLLOW;
  UniqueFd fd(::open(path.c_str(), flags));
  if (!fd.Valid()) {
    problem = FromErrno(errno);
    return {};
  }
  if (!CheckRegularAndBlock(fd.Get(), problem)) return {};
  return fd;
}

std::string ReadRegularFileBounded(const std::filesystem::path& path, std::size_t maxBytes, LinkPolicy links,
                                   FileProblem& problem) {
  UniqueFd fd = OpenRegularFileForReading(path, links, problem);
  if (!fd.Valid()) return {};
  struct stat info {};
  // Refuses an oversized file before reading any of it. If fstat fails here, the check in the loop
  // still enforces the limit.
  if (::fstat(fd.Get(), &info) == 0 && static_cast<unsigned long long>(info.st_size) > maxBytes) {
    problem = Problem(FileError::TooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
    return {};
  }
  // The size is checked again while reading: the file may grow after the fstat.
  std::string contents;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = FromErrno(errno);
      return {};
    }
    if (n == 0) break;
    // Tested before appending, so contents never exceeds maxBytes. With a limit of 100000 and a
    // first read of 65536, a second read of 34464 bytes still fits and one of 34465 is refused.
    if (contents.size() + static_cast<std::size_t>(n) > maxBytes) {
      problem = Problem(FileError::TooLarge, "is larger than " + std::to_string(maxBytes) + " bytes");
      return {};
    }
    contents.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return contents;
}

UniqueFd AppendNoFollow(const std::filesystem::path& path, FileProblem& problem) {
  problem = {};
  // The mode counts only when this call creates the file; an existing one keeps its permissions.
  // O_APPEND places each write at the current end of the file.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                     0600));
  if (!fd.Valid()) {
    problem = FromErrno(errno);
    return {};
  }
  if (!CheckRegularAndBlock(fd.Get(), problem)) return {};
  return fd;
}

UniqueFd CreateExclusiveTemp(const std::filesystem::path& finalPath, std::filesystem::path& tempPath,
                             FileProblem& problem) {
  problem = {};
  // mkostemp creates with O_CREAT | O_EXCL and mode 0600 under a random name: an existing name, a
  // planted link included, is never opened; it just picks another name. O_NOFOLLOW says so twice.
  std::string pattern = finalPath.string() + ".tmp-XXXXXX";
  // The call replaces the six X characters in place, so pattern holds the real name afterwards.
  // tempPath is set from it only on success.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) {
    problem = FromErrno(errno);
    return {};
  }
  tempPath = pattern;
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  // Counts the bytes accepted so far: if 10 are given and the first write takes 4, the next starts
  // at offset 4 with 6 left. Empty input succeeds without a write. On failure errno is left for
  // the caller to convert.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, FileProblem& problem) {
  std::filesystem::path temp;
  // The temporary sits beside path because rename can't replace a file across file systems.
  UniqueFd fd = CreateExclusiveTemp(path, temp, problem);
  if (!fd.Valid()) return false;
  bool ok = WriteAll(fd.Get(), contents);
  if (!ok) problem = FromErrno(errno);
  // The data must reach the disk before the rename; otherwise a crash could leave path naming an
  // incomplete file.
  if (ok && ::fsync(fd.Get()) != 0) {
    problem = FromErrno(errno);
    ok = false;
  }
  // Reset comes first in the condition so that the descriptor is closed after an earlier failure
  // too, while the first problem recorded is kept.
  if (!fd.Reset() && ok) {
    problem = FromErrno(errno);
    ok = false;
  }
  // rename replaces whatever sits at path, a link included, without following it.
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    problem = FromErrno(errno);
    ok = false;
  }
  // Every failed step ends here, with path still holding its old contents and the temporary
  // removed.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is ignored because the new contents are already in place at this point.
  if (dir.Valid()) ::fsync(dir.Get());
  return true;
}

bool EnsurePrivateSubdirectory(const std::filesystem::path& dir, FileProblem& problem) {
  problem = {};
  // Creating first and accepting EEXIST avoids a gap between a check and the creation. What
  // already exists under the name is judged below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = FromErrno(errno);
    return false;
  }
  struct stat info {};
  // lstat describes a link itself, where stat would report the directory behind it and hide the
  // link.
  if (::lstat(dir.c_str(), &info) != 0) {
    problem = FromErrno(errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    problem = Problem(FileError::Link, "is a symbolic link");
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    problem = Problem(FileError::NotRegular, "is not a directory");
    return false;
  }
  return true;
}

}  // namespace dm
