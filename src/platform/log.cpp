// Log sinks and the global dispatcher over the sink list the ProcessContext keeps.
#include "platform/log.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/process_context.h"

namespace dm {
namespace {

using LogState = LogSinkList;

// Every Log call reaches the sinks through this one list, which ProcessContext::Reset also
// empties. It returns the reference without locking, so callers must take state.mutex before they
// touch sinks.
LogState& State() { return ProcessContext::Get().log; }

// Adds the only line break itself and does not escape the message. One message stays on one line
// because Log::Write has already run it through EscapeForLog; a line handed straight to a sink
// gets no such treatment.
std::string FormatLine(const LogLine& line) {
  std::string text(LogLevelName(line.level));
  text += ' ';
  text += line.message;
  text += '\n';
  return text;
}

constexpr char kHex[] = "0123456789abcdef";

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

void AppendCodePointEscape(std::string& out, char32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

// C1 controls, the bidirectional marks, embeddings, overrides and isolates, and the Unicode line
// and paragraph separators: invisible characters that reorder or split what a reader sees.
bool IsInvisibleControl(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Length of the well-formed UTF-8 sequence at the start of `s` and its code point, or 0.
size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  // The caller must pass at least one byte. On a return of 0, cp may hold a half-built value and
  // must not be used.
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t length = 0;
  char32_t min = 0;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would pass
  // 0x10FFFF, so both fall through to 0. min is the smallest code point that needs this length.
  if (b0 >= 0xC2 && b0 <= 0xDF) { length = 2; cp = b0 & 0x1F; min = 0x80; }
  else if (b0 >= 0xE0 && b0 <= 0xEF) { length = 3; cp = b0 & 0x0F; min = 0x800; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { length = 4; cp = b0 & 0x07; min = 0x10000; }
  else return 0;
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80 decoding to 0, and the surrogate range, which UTF-8
  // does not allow.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

std::string RunStartLine() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string("doodlemere ") + DOODLEMERE_VERSION + " run started " + stamp;
}

}  // namespace

std::string EscapeForLog(std::string_view text) {
  // Printable ASCII, the usual case, is returned as it is without decoding. Empty text also counts
  // as plain.
  const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c < 0x7F;
  });
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
    // tests for small values.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else if (c < 0x20 || c == 0x7F) AppendByteEscape(out, c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t length = DecodeUtf8(text.substr(i), cp);
    if (length == 0) {
      // Only one byte is consumed, so decoding resumes at the very next one and a valid character
      // after a broken sequence survives. A cut-off E2 80 at the end becomes "\xe2\x80".
      AppendByteEscape(out, c);
      ++i;
    } else {
      if (IsInvisibleControl(cp)) AppendCodePointEscape(out, cp);
      else out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void StderrSink::Write(const LogLine& line) {
  const std::string text = FormatLine(line);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

FileSink::FileSink(const std::string& path) {
  // Read access only to look at the last byte an earlier run left behind.
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  const bool readable = fd >= 0;
  // A file that may be appended to but not read fails the first open; it still works as a log,
  // just without the check of its last byte.
  if (!readable) fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    _openError = std::strerror(errno);
    return;
  }
  bool cutOff = false;
  struct stat info {};
  // Only a non-empty regular file has a last byte to look at; a terminal or pipe is skipped.
  if (readable && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    char last = '\n';
    // A failed read leaves cutOff false, so no stray blank line is added.
    cutOff = ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
  }
  _file = ::fdopen(fd, "a");
  if (!_file) {
    // The error text is copied before close, which may change errno. Once fdopen succeeds, _file
    // owns the descriptor and fclose releases both.
    _openError = std::strerror(errno);
    ::close(fd);
    return;
  }
  std::string start = cutOff ? "\n" : "";
  // Goes straight to this file rather than through Log, so other sinks don't receive it.
  start += FormatLine({LogLevel::Info, RunStartLine()});
  std::fwrite(start.data(), 1, start.size(), _file);
  std::fflush(_file);
}

FileSink::~FileSink() {
  if (_file) std::fclose(_file);
}

void FileSink::Write(const LogLine& line) {
  // When opening failed, lines are dropped silently; callers learn of it from IsOpen and
  // OpenError.
  if (!_file) return;
  const std::string text = FormatLine(line);
  std::fwrite(text.data(), 1, text.size(), _file);
  std::fflush(_file);
}

void MemorySink::Write(const LogLine& line) { _lines.push_back(line); }

bool MemorySink::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool MemorySink::ContainsExactly(std::string_view message) const {
  return std::any_of(_lines.begin(), _lines.end(),
                     [&](const LogLine& l) { return l.message == message; });
}

// Counts lines, not occurrences: a message holding the fragment twice adds one. An empty fragment
// matches every line. Messages logged through Log are stored escaped, so a newline must be
// searched for as a backslash and an n.
int MemorySink::Count(std::string_view fragment) const {
  return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) {
    return l.message.find(fragment) != std::string::npos;
  }));
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  // Escaping happens before the lock is taken, which keeps the time other threads wait short.
  const LogLine line{level, EscapeForLog(message)};
  std::lock_guard lock(state.mutex);
  // Sinks run while the mutex is held, so a sink must not call Log itself: the mutex is not
  // recursive. Sinks must not be null.
  for (auto& sink : state.sinks) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Matches by pointer and removes every copy, so a sink added twice is gone after one call.
  std::erase(state.sinks, sink);
}

void Log::ClearSinks() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.clear();
}

ScopedLogCapture::ScopedLogCapture() : _sink(std::make_shared<MemorySink>()) { Log::AddSink(_sink); }

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(_sink); }

}  // namespace dm
