// The log's lines on a stream for the length of one tool run (prefs, reminders), formatted as the
// game's stderr.
#pragma once

#include <memory>
#include <ostream>

#include "platform/log.h"

namespace dm {

class ScopedLogToStream {
 public:
  explicit ScopedLogToStream(std::ostream& err) : _sink(std::make_shared<Sink>(err)) { Log::AddSink(_sink); }
  ~ScopedLogToStream() { Log::RemoveSink(_sink); }
  ScopedLogToStream(const ScopedLogToStream&) = delete;
  ScopedLogToStream& operator=(const ScopedLogToStream&) = delete;

 private:
  class Sink : public LogSink {
   public:
    explicit Sink(std::ostream& out) : _out(out) {}
    void Write(const LogLine& line) override { _out << LogLevelName(line.level) << ' ' << line.message << '\n'; }

   private:
    std::ostream& _out;
  };
  std::shared_ptr<LogSink> _sink;
};

}  // namespace dm
