// The `doodlemere prefs` dump, get and set tools, run as functions on a real data directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
  ASSERT_EQ(ForceSet("Volume", 0.1f), 0);
  ASSERT_EQ(Set("SKIN_CHARACTER_UNLOCKED", std::string("0,3,\"5\"")), 0);
  ASSERT_EQ(Set("SoundActive", 0), 0);
  ASSERT_EQ(Dump(), 0);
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
  ForceSet("Name", std::string("Day 3 \xE3\x81\x8A"));
  const std::pair<const char*, const char*> cases[] = {
      {"TotalCoin", "-20\n"}, {"Volume", "0.75\n"}, {"Name", "Day 3 \xE3\x81\x8A\n"}};
  for (const auto& [key, printed] : cases) {
    EXPECT_EQ(Get(key), 0) << key;
    EXPECT_EQ(out.str(), printed);
  }
}

TEST_F(PrefsCommand, GetOfAnAbsentKeyFailsWithAnError) {
  Set("TotalCoin", 1);
  EXPECT_EQ(Get("GDPR_OK"), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("no stored value for key \"GDPR_OK\""), std::string::npos) << err.str();
}

TEST_F(PrefsCommand, SetReplacesTheTypeAndTheGameReadsIt) {
  ASSERT_EQ(ForceSet("ClearedLevel", std::string("nine")), 0);
  ASSERT_EQ(Set("ClearedLevel", 9), 0);
  ASSERT_EQ(Set("SoundActive", 0), 0);
  Get("ClearedLevel");
  EXPECT_EQ(out.str(), "9\n");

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
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(Data() / SqliteStore::FILE_NAME));
}

TEST_F(PrefsCommand, AnUnusableDataDirectoryFailsEveryTool) {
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
  ASSERT_EQ(Set("ClearedLevel", 4), 0);
  struct Case {
    const char* key;
    PrefsValue value;
    const char* why;
  };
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
  EXPECT_EQ(Delete("TotalCoin"), kPrefsFailed);
  EXPECT_NE(err.str().find("no stored value for key \"TotalCoin\"; nothing deleted"), std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace dm
