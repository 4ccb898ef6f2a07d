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

// Appends "LEVEL message" lines to a file, flushed per line so a crash loses nothing.
class FileSink : public LogSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool IsOpen() const { return _file != nullptr; }
  void Write(const LogLine& line) override;

 private:
  std::FILE* _file = nullptr;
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

// Global log. Lines may come from any thread; sinks see them one at a time.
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
