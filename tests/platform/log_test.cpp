// The log writer: escaping of outside text, whole lines in files, and runs that share one file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace dm {
namespace {

// Checks how text travels from a log call to a sink and on to a file. EscapeForLog is tested alone
// with a table, then through Log with a capturing sink, and then FileSink writes real files in a
// temporary directory that are read back and split into lines. Opening a FileSink already writes a
// start line, so the file tests count that line along with the messages. Escaping and line
// counting belong together: one message must never become two lines.
TEST(EscapeForLogTest, ShowsControlAndInvisibleCharactersAsEscapes) {
  // Both fields end at the first NUL, so a text with a NUL inside cannot be a row here; LogTest
  // covers it with an explicit length.
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"plain text, 100% [ok] \\ back", "plain text, 100% [ok] \\ back"},
      {"one\ntwo", "one\\ntwo"},
      {"cr\rtab\t", "cr\\rtab\\t"},
      {"\x1b" "[31mred", "\\x1b[31mred"},
      {"nul\x01" "bell\x07", "nul\\x01bell\\x07"},
      {"del\x7f", "del\\x7f"},
      {"next\xc2\x85line", "next\\u0085line"},                  // C1 next line
      {"csi\xc2\x9b" "31m", "csi\\u009b31m"},                     // C1 control sequence introducer
      {"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},                     // both ends of C1
      {"abc\xe2\x80\xae" "def", "abc\\u202edef"},                    // right-to-left override
      {"\xe2\x80\xaa\xe2\x80\xac", "\\u202a\\u202c"},             // embeddings and pop
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},           // isolates
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200e\\u200f\\u061c"},  // marks
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},       // line and paragraph separators
      {"\xe2\x80\xaf\xe2\x81\xa5", "\xe2\x80\xaf\xe2\x81\xa5"},   // neighbours of the ranges stay
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa8"},
      {"bad\xff", "bad\\xff"},
      {"cut\xe2\x80", "cut\\xe2\\x80"},                           // truncated sequence
      {"\xc0\xaf", "\\xc0\\xaf"},                                 // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                        // surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},               // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeForLog(c.text), c.shown) << c.text;
  }
}

TEST(LogTest, EveryMessageReachesTheSinksEscaped) {
  ScopedLogCapture log;
  Log::Info("payload key: a\nERROR forged\x1b[2K");
  // The length 10 is 3 + 1 + 6 characters. Without it the string would end at the NUL and "inside"
  // would be lost before reaching the log.
  Log::Warning(std::string("nul\0inside", 10));
  ASSERT_EQ(log.Sink().Lines().size(), 2u);
  EXPECT_EQ(log.Sink().Lines()[0].message, "payload key: a\\nERROR forged\\x1b[2K");
  EXPECT_EQ(log.Sink().Lines()[1].message, "nul\\x00inside");
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline and gives no empty last element, so a final line with or without its
  // newline looks the same here. Tests that care must look at the raw text.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string kRunStart = std::string("INFO doodlemere ") + DOODLEMERE_VERSION + " run started ";

TEST(FileSinkTest, RunsAppendingToOneFileEachStartWithTheVersionLine) {
  test::TempDir dir;
  const auto path = dir / "game.log";
  for (const char* message : {"first run", "second run"}) {
    auto sink = std::make_shared<FileSink>(path.string());
    ASSERT_TRUE(sink->IsOpen());
    Log::AddSink(sink);
    Log::Info(message);
    Log::Error("line\nbreak");
    // A sink left registered would also receive the second run's messages, and the shared file
    // would then hold them twice.
    Log::RemoveSink(sink);
  }
  const std::string text = test::ReadText(path);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "the last line of a run ends with a newline";
  const auto lines = SplitLines(text);
  // Two runs of three lines: start line, info, error. An unescaped break in the error text would
  // make it eight.
  ASSERT_EQ(lines.size(), 6u) << text;
  for (int run = 0; run < 2; ++run) {
    const std::string& start = lines[run * 3];
    // rfind with position 0 can match only at the very front, so this is a "starts with" test.
    EXPECT_EQ(start.rfind(kRunStart, 0), 0u) << start;
    // The time is a UTC stamp such as 2026-12-23T17:44:01Z.
    const std::string stamp = start.substr(kRunStart.size());
    // Ten characters of date, the T, eight of time and the Z make 20.
    EXPECT_EQ(stamp.size(), 20u) << stamp;
    EXPECT_EQ(stamp.back(), 'Z') << stamp;
    EXPECT_EQ(lines[run * 3 + 2], "ERROR line\\nbreak");
  }
  EXPECT_EQ(lines[1], "INFO first run");
  EXPECT_EQ(lines[4], "INFO second run");
}

TEST(FileSinkTest, RunAfterACutOffLineStartsOnALineOfItsOwn) {
  test::TempDir dir;
  const auto path = dir / "game.log";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // sink opens the file. The second line has no newline on purpose, as if the process had stopped
  // while writing.
  std::ofstream(path, std::ios::binary) << "INFO earlier\nINFO killed mid-li";
  { FileSink sink(path.string()); }
  const auto lines = SplitLines(test::ReadText(path));
  // Opening the sink must first end the broken line. If it did not, the start line would be glued
  // to "mid-li" and only two lines would be found.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "INFO earlier");
  EXPECT_EQ(lines[1], "INFO killed mid-li");
  EXPECT_EQ(lines[2].rfind(kRunStart, 0), 0u) << lines[2];
}

TEST(FileSinkTest, UnwritablePathIsNotOpen) {
  test::TempDir dir;
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  std::filesystem::create_directory(dir / "folder");
  // The two reasons are the usual POSIX texts for a missing parent directory and for opening a
  // directory to write. The first row also shows that the sink does not create parent directories.
  const Case cases[] = {{dir / "missing" / "game.log", "No such file or directory"},
                        {dir / "folder", "Is a directory"}};
  for (const Case& c : cases) {
    FileSink sink(c.path.string());
    EXPECT_FALSE(sink.IsOpen()) << c.path;
    EXPECT_EQ(sink.OpenError(), c.reason) << c.path;
    sink.Write({LogLevel::Info, "dropped, not a crash"});
  }
  FileSink open((dir / "game.log").string());
  EXPECT_TRUE(open.IsOpen());
  EXPECT_EQ(open.OpenError(), "");
}

}  // namespace
}  // namespace dm
