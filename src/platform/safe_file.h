// Low-level file access for outside and data-directory files: only regular files, never blocking on
// special files, bounded reads, no writes through symbolic links, temporaries created exclusively.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace dm {

// An owned POSIX file descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : _fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : _fd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return _fd; }
  bool Valid() const { return _fd >= 0; }
  int Release();
  // Closes the descriptor; returns false when close reported an error (a write may be lost).
  bool Reset();

 private:
  int _fd = -1;
};

// Whether the last component of a path may be a symbolic link. Files in the data directory never are;
// a file the player names on the command line may be.
enum class LinkPolicy { Refuse, Follow };

enum class FileError { None, Missing, NotRegular, Link, TooLarge, Io };

// What went wrong with a file, in words fit for a log line ("is not a regular file").
struct FileProblem {
  FileError error = FileError::None;
  std::string reason;

  explicit operator bool() const { return error != FileError::None; }
};

// Opens path for reading without ever blocking (a FIFO or device is refused, not waited on) and only
// when it is a regular file.
UniqueFd OpenRegularFileForReading(const std::filesystem::path& path, LinkPolicy links, FileProblem& problem);

// Reads a whole regular file of at most maxBytes. On failure returns empty text and sets problem.
std::string ReadRegularFileBounded(const std::filesystem::path& path, std::size_t maxBytes, LinkPolicy links,
                                   FileProblem& problem);

// Opens (creating with mode 0600 if needed) a regular file for appending, refusing a symbolic link and
// any file that is not regular.
UniqueFd AppendNoFollow(const std::filesystem::path& path, FileProblem& problem);

// Creates a new, empty file with mode 0600 next to finalPath under a name nobody could have planted
// (exclusive creation, links never followed). Sets tempPath to its name.
UniqueFd CreateExclusiveTemp(const std::filesystem::path& finalPath, std::filesystem::path& tempPath,
                             FileProblem& problem);

// Writes every byte, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes);

// Replaces path with contents so that a reader sees either the old file or the whole new one: an
// exclusive temporary, synced, then renamed into place.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents, FileProblem& problem);

// Makes sure dir exists as a real directory (created with mode 0700), not a symbolic link to one.
bool EnsurePrivateSubdirectory(const std::filesystem::path& dir, FileProblem& problem);

}  // namespace dm
