// The engine's log: information, warning and error lines sent to any number of sinks.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

// The text with every character that could break a log line or restyle a terminal shown as a
// visible escape: C0 controls and DEL ("\n", "\t", "\x1b"), C1 controls and the bidirectional and
// line-separator marks ("\u0085", "\u202e"), and bytes that are not UTF-8 ("\xff"). Everything
// else, backslashes included, stays as written. Log::Write applies it to every message.
std::string EscapeForLog(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string message;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

// Writes "LEVEL message" lines to stderr.
class StderrSink : public LogSink {
 public:
  void Write(const LogLine& line) override;
};

// Appends "LEVEL message" lines to a file, flushed per line so a crash loses nothing. Each run
// starts with a line naming the version and the time, on a line of its own even when the file's
// last run was cut off mid-line, so runs sharing one file stay apart.
class FileSink : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool IsOpen() const { return _file != nullptr; }
  // Why the file could not be opened (the system's words), empty when it is open.
  const std::string& OpenError() const { return _openError; }
  void Write(const LogLine& line) override;

 private:
  std::FILE* _file = nullptr;
  std::string _openError;
};

// Keeps every line in memory; tests read them back.
class MemorySink : public LogSink {
 public:
  void Write(const LogLine& line) override;
  const std::vector<LogLine>& Lines() const { return _lines; }
  bool Contains(std::string_view fragment) const;
  bool ContainsExactly(std::string_view message) const;
  int Count(std::string_view fragment) const;
  void Clear() { _lines.clear(); }

 private:
  std::vector<LogLine> _lines;
};

// Global log. Lines may come from any thread; sinks see them one at a time, already escaped.
class Log {
 public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void ClearSinks();
};

// Adds a memory sink for the lifetime of the object (handy in tests).
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  MemorySink& Sink() { return *_sink; }
  bool Contains(std::string_view fragment) const { return _sink->Contains(fragment); }
  int Count(std::string_view fragment) const { return _sink->Count(fragment); }

 private:
  std::shared_ptr<MemorySink> _sink;
};

}  // namespace dm
