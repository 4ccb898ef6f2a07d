// Log sinks and the global dispatcher.
#include "platform/log.h"

#include <algorithm>
#include <cstdio>

namespace dm {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
};

LogState& State() {
  static LogState state;
  return state;
}

std::string FormatLine(const LogLine& line) {
  std::string text(LogLevelName(line.level));
  text += ' ';
  text += line.message;
  text += '\n';
  return text;
}

}  // namespace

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

FileSink::FileSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {}

FileSink::~FileSink() {
  if (_file) std::fclose(_file);
}

void FileSink::Write(const LogLine& line) {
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
  std::lock_guard lock(state.mutex);
  const LogLine line{level, std::string(message)};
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
