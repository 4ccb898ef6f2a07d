// The `doodlemere prefs` dump, get and set tools, run as functions on a real data directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/sqlite_store.h"
#include "state/cleared_stage_level.h"
#include "state/sound_active.h"
#include "support/temp_dir.h"

// The app folder is not part of the library; compile the prefs tools into this test.
#include "../../app/prefs_command.cpp"

namespace dm {
namespace {

// Runs the prefs tools in-process against a data directory inside a temporary one and checks their
// return codes, their two output streams and what is left in the store. The tools are handed only
// the directory's path, so a value passes from one call to the next through the stored files. The
// directory does not exist when a test starts; the first Set creates it. One test goes through the
// command-line parser instead, and one runs the tool in a child process to make a write fail.
class PrefsCommand : public ::testing::Test {
 protected:
  std::filesystem::path Data() const { return dir / "data"; }

  int Dump() { return Capture([&] { return RunPrefsDump(Data(), out, err); }); }
  int Get(const std::string& key) { return Capture([&] { return RunPrefsGet(Data(), key, out, err); }); }
  int Set(const std::string& key, const PrefsValue& value) {
    return Capture([&] { return RunPrefsSet(Data(), key, value, false, err); });
  }
  // Stores what the game's key table would refuse, as a tester's --force does.
  int ForceSet(const std::string& key, const PrefsValue& value) {
    return Capture([&] { return RunPrefsSet(Data(), key, value, true, err); });
  }
  int Delete(const std::string& key) { return Capture([&] { return RunPrefsDelete(Data(), key, err); }); }

  // Both streams are emptied first, so out and err hold the output of the latest call only; check
  // them before making the next one.
  template <class Fn>
  int Capture(Fn run) {
    out.str("");
    err.str("");
    return run();
  }

  test::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(PrefsCommand, DumpPrintsEveryKeyWithItsTypedValueOnOneLine) {
  ASSERT_EQ(Dump(), 0);
  EXPECT_EQ(out.str(), "{}\n");

  ASSERT_EQ(Set("ClearedLevel", 3), 0);
  // The float nearest 0.1 is about 0.100000001 when widened to double, yet the dump below must
  // print 0.1, the short form that reads back as the same float.
  ASSERT_EQ(ForceSet("Volume", 0.1f), 0);
  ASSERT_EQ(Set("SKIN_CHARACTER_UNLOCKED", std::string("0,3,\"5\"")), 0);
  ASSERT_EQ(Set("SoundActive", 0), 0);
  ASSERT_EQ(Dump(), 0);
  // Keys come out in byte order, not in the order they were set: SKIN_... precedes SoundActive
  // because 'K' sorts before 'o'. Quotes inside a string are escaped.
  EXPECT_EQ(out.str(), "{\"ClearedLevel\":3,\"SKIN_CHARACTER_UNLOCKED\":\"0,3,\\\"5\\\"\",\"SoundActive\":0,\"Volume\":0.1}\n");
  EXPECT_EQ(err.str(), "");
  const nlohmann::json parsed = nlohmann::json::parse(out.str());
  EXPECT_TRUE(parsed["ClearedLevel"].is_number_integer());
  EXPECT_TRUE(parsed["Volume"].is_number_float());
  EXPECT_TRUE(parsed["SKIN_CHARACTER_UNLOCKED"].is_string());
}

TEST_F(PrefsCommand, GetPrintsOneValue) {
  Set("TotalCoin", -20);
  ForceSet("Volume", 0.75f);
  // Get prints a string bare, without JSON quotes or escapes, so the non-ASCII bytes have to come
  // out unchanged.
  ForceSet("Name", std::string("Day 3 \xE3\x81\x8A"));
  const std::pair<const char*, const char*> cases[] = {
      {"TotalCoin", "-20\n"}, {"Volume", "0.75\n"}, {"Name", "Day 3 \xE3\x81\x8A\n"}};
  for (const auto& [key, printed] : cases) {
    EXPECT_EQ(Get(key), 0) << key;
    EXPECT_EQ(out.str(), printed);
  }
}

TEST_F(PrefsCommand, GetOfAnAbsentKeyFailsWithAnError) {
  // Gives the store a value first, so the failure below is about the key and not about an empty or
  // absent store.
  Set("TotalCoin", 1);
  EXPECT_EQ(Get("GDPR_OK"), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("no stored value for key \"GDPR_OK\""), std::string::npos) << err.str();
}

TEST_F(PrefsCommand, SetReplacesTheTypeAndTheGameReadsIt) {
  ASSERT_EQ(ForceSet("ClearedLevel", std::string("nine")), 0);
  // No force is needed to replace the forced string: the check looks at the new value, not at the
  // type already stored.
  ASSERT_EQ(Set("ClearedLevel", 9), 0);
  ASSERT_EQ(Set("SoundActive", 0), 0);
  Get("ClearedLevel");
  EXPECT_EQ(out.str(), "9\n");

  // The store handle is shared by the whole process, so the earlier one is put back at the end.
  // The checks in between are EXPECTs, which carry on after a failure and so still reach that
  // line.
  const std::shared_ptr<KeyValueStore> previous = Prefs::StorePtr();
  Prefs::SetStore(std::make_shared<SqliteStore>(Data()));
  EXPECT_EQ(ClearedStageLevel::Value(), 9);
  EXPECT_FALSE(SoundActive::Value());
  Prefs::SetStore(previous);
}

TEST_F(PrefsCommand, CreatesAMissingDataDirectoryPrivately) {
  ASSERT_FALSE(std::filesystem::exists(Data()));
  ASSERT_EQ(Set("RoomLevel", 2), 0);
  struct stat info {};
  ASSERT_EQ(stat(Data().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(Data() / SqliteStore::FILE_NAME));
}

TEST_F(PrefsCommand, AnUnusableDataDirectoryFailsEveryTool) {
  // The temporary stream closes at the end of this statement, leaving a regular file where the
  // tools need a directory.
  std::ofstream(Data()) << "a file where the directory should be";
  EXPECT_EQ(Dump(), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("prefs: cannot"), std::string::npos) << err.str();
  EXPECT_EQ(Get("TotalCoin"), 1);
  EXPECT_EQ(Set("TotalCoin", 5), 1);
  EXPECT_NE(err.str().find("prefs: cannot"), std::string::npos) << err.str();
}

// Without --force only what the game would read as written is stored; the store is left as it was.
TEST_F(PrefsCommand, SetRefusesWhatTheGameWouldNotReadAndStoresNothing) {
  // This value is the witness: the dump after the loop must still show 4 and nothing else.
  ASSERT_EQ(Set("ClearedLevel", 4), 0);
  struct Case {
    const char* key;
    PrefsValue value;
    const char* why;
  };
  // SoundActive 2 has the right type and fails on its range alone. Infinity under ClearedLevel
  // must be called not finite, where 2.5 under the same key gets the advice about the type.
  const Case cases[] = {
      {"Colour", 1, "is not one of the game's keys"},
      {"ClearedLevel", std::string("nine"), "give it with --int"},
      {"ClearedLevel", 2.5f, "give it with --int"},
      {"SoundActive", 2, "is a switch stored as 1 (on) or 0 (off)"},
      {"SKIN_CHARACTER_UNLOCKED", 3, "give it with --string"},
      {"ClearedLevel", std::numeric_limits<float>::infinity(), "is not a finite number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Set(c.key, c.value), kPrefsRefused) << c.key;
    EXPECT_NE(err.str().find(c.why), std::string::npos) << c.key << ": " << err.str();
    EXPECT_NE(err.str().find("nothing stored"), std::string::npos) << err.str();
  }
  ASSERT_EQ(Dump(), 0);
  EXPECT_EQ(out.str(), "{\"ClearedLevel\":4}\n");
  EXPECT_EQ(ForceSet("ClearedLevel", std::numeric_limits<float>::infinity()), kPrefsRefused)
      << "a non-finite float is refused even with --force";
}

TEST_F(PrefsCommand, DeleteRemovesOneKeyAndAnAbsentKeyFails) {
  ASSERT_EQ(Set("ClearedLevel", 4), 0);
  ASSERT_EQ(Set("TotalCoin", 30), 0);
  EXPECT_EQ(Delete("TotalCoin"), kPrefsOk);
  ASSERT_EQ(Dump(), 0);
  EXPECT_EQ(out.str(), "{\"ClearedLevel\":4}\n");
  // Deleting the same key twice shows that the first call really removed it, and that an absent
  // key counts as a failure rather than as nothing to do.
  EXPECT_EQ(Delete("TotalCoin"), kPrefsFailed);
  EXPECT_NE(err.str().find("no stored value for key \"TotalCoin\"; nothing deleted"), std::string::npos)
      << err.str();
}

TEST(PrefsFloatOption, AcceptsOnlyNumbersAFloatHoldsAsFiniteValues) {
  // The largest float is about 3.4028e38, so 3.4e38 is accepted here and 3.5e38 is refused below.
  const std::pair<const char*, float> accepted[] = {
      {"0.5", 0.5f}, {"-3.25", -3.25f}, {"100", 100.f}, {"3.4e38", 3.4e38f}, {"-3.4e38", -3.4e38f}, {"1e-3", 1e-3f}};
  for (const auto& [text, value] : accepted) {
    std::string why;
    EXPECT_EQ(ParseFloatOption(text, &why), std::optional<float>(value)) << text << ": " << why;
  }
  // 1e400 is too big even for a double but must still be called not finite, not "not a number".
  // The whole text has to be the number, so a trailing letter or a space on either side is
  // refused.
  const std::pair<const char*, const char*> refused[] = {
      {"1e40", "not a finite float"}, {"-1e40", "not a finite float"}, {"3.5e38", "not a finite float"},
      {"1e400", "not a finite float"}, {"inf", "not a finite float"},  {"-inf", "not a finite float"},
      {"nan", "not a finite float"},   {"", "is not a number"},         {"ten", "is not a number"},
      {"1.5x", "is not a number"},     {" 1", "is not a number"},       {"1 ", "is not a number"}};
  for (const auto& [text, reason] : refused) {
    std::string why;
    EXPECT_EQ(ParseFloatOption(text, &why), std::nullopt) << text;
    EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
  }
}

// The command line as a tester types it, through the same parser as the executable.
TEST_F(PrefsCommand, SetFromTheCommandLineRefusesAFloatNoFloatCanHoldEvenWithForce) {
  for (const char* number : {"1e40", "-1e40", "1e400", "inf", "nan"}) {
    // A new parser for each number, so no option or parsed state carries over from the round
    // before.
    CLI::App app;
    PrefsCommandLine prefs(app);
    // The false tells CLI11 that the string starts with the subcommand, not with a program name.
    // Parsing has to succeed even for these numbers, since the refusal is expected from Run.
    app.parse(std::string("prefs set Volume --force --float ") + number, false);
    ASSERT_TRUE(prefs.Parsed());
    EXPECT_EQ(Capture([&] { return prefs.Run(Data(), out, err); }), kPrefsRefused) << number;
    EXPECT_NE(err.str().find("refusing to store \"Volume\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing stored"), std::string::npos) << err.str();
  }
  ASSERT_EQ(Dump(), kPrefsOk);
  EXPECT_EQ(out.str(), "{}\n");
}

TEST_F(PrefsCommand, ADamagedStoreIsReportedOnStderrWithWhereItWent) {
  std::filesystem::create_directories(Data());
  std::ofstream(Data() / SqliteStore::FILE_NAME) << "ClearedLevel=3 written by some other program, long enough for a header";
  // Damage does not fail the tool: the bad file is moved aside, the dump shows an empty store, and
  // only err tells of it.
  ASSERT_EQ(Dump(), kPrefsOk);
  EXPECT_EQ(out.str(), "{}\n");
  EXPECT_NE(err.str().find("is damaged (integrity check: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("moved it to " + (Data() / "prefs.sqlite3.corrupt-").string()), std::string::npos)
      << err.str();
}

TEST_F(PrefsCommand, AFailedWriteSaysWhy) {
  // Stored before the limit exists, so the child opens a working store and there is an old value
  // to find intact afterwards.
  ASSERT_EQ(Set("ClearedLevel", 2), kPrefsOk);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  // A file size limit applies to the whole process, so it is set in a child and the test process
  // keeps its own.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Files may not grow past 64 KiB here: the store opens, but a large value cannot reach its log.
    close(report[0]);
    // SIGXFSZ would end the process by default; when it is ignored the write returns an error that
    // the tool can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The value is 1,048,576 bytes, sixteen times the 65,536 allowed. err here is the child's own
    // copy, so its text has to travel back through the pipe.
    const int rc = RunPrefsSet(Data(), "SKIN_CHARACTER_UNLOCKED", std::string(1 << 20, '5'), false, err);
    const std::string text = err.str();
    // Code 100 marks a report that did not get through, apart from the tool's own result. _exit
    // also skips the fixture's destructors, leaving the directory to the parent.
    if (write(report[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(100);
    _exit(rc);
  }
  // While the parent holds this end open the read loop below would never see end of file.
  close(report[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kPrefsFailed) << text;
  const std::string prefix = "prefs: could not store \"SKIN_CHARACTER_UNLOCKED\": ";
  const size_t at = text.find(prefix);
  ASSERT_NE(at, std::string::npos) << text;
  // The reason starts right after the prefix; a newline at that very position would mean that none
  // was given.
  EXPECT_GT(text.find('\n', at), at + prefix.size()) << "no reason given: " << text;

  ASSERT_EQ(Dump(), kPrefsOk);
  EXPECT_EQ(out.str(), "{\"ClearedLevel\":2}\n") << "nothing half-written";
}

}  // namespace
}  // namespace dm
