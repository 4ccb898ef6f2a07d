// The prefs subcommand: the store read and written through the same SqliteStore the game uses.
#include "prefs_command.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "tool_log.h"
#include "platform/services/sqlite_store.h"
#include "skins/skin_image_setter.h"
#include "state/cleared_stage_level.h"
#include "state/count_from_notification.h"
#include "state/instagram_follow_button_tapped.h"
#include "state/interstitial_show_times.h"
#include "state/room_level.h"
#include "state/sound_active.h"
#include "state/total_coin.h"
#include "state/vibration_active.h"

namespace dm {
namespace {

using Type = KeyValueStore::Type;

// Builds a table row from a stored-value class, so the key and default shown to testers are the
// class's own KEY and defaultValue and cannot drift from them.
template <class Stored>
KnownKey IntKey(const char* meaning) {
  return {Stored::KEY, Type::Int, false, std::to_string(Stored::defaultValue), meaning};
}

// Like IntKey, but marks the row as a switch: TypeText then prints "bool" and Misfit accepts only
// 0 and 1. The default is written as "1" or "0", the form in which the value is stored.
template <class Stored>
KnownKey SwitchKey(const char* meaning) {
  return {Stored::KEY, Type::Int, true, Stored::defaultValue ? "1" : "0", meaning};
}

const char* TypeText(const KnownKey& key) {
  // This test has to come before the switch statement, because a switch key is stored as Type::Int
  // and would otherwise be listed as "int".
  if (key.isSwitch) return "bool";
  switch (key.stored) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
  }
  return "string";
}

// Misfit uses this twice in one message: for the option the key needs and for the option that was
// given.
const char* OptionFor(Type type) {
  switch (type) {
    case Type::Int: return "--int";
    case Type::Float: return "--float";
    case Type::String: return "--string";
  }
  return "--string";
}

// The store in dataDir, or nothing (after an error line) when no file can be used: reading an
// empty in-memory stand-in would print a store that is not there. The tools have no frame to
// keep smooth, so a write waits for another process's lock as long as opening does.
std::unique_ptr<SqliteStore> OpenStore(const std::filesystem::path& dataDir) {
  // The directory has to be usable before the store opens its file there. Callers get a null
  // pointer after the error line and return kPrefsFailed without logging again.
  if (!EnsureDataDir(dataDir)) {
    Log::Error("prefs: cannot use the data directory " + dataDir.string() + "; nothing read or written");
    return nullptr;
  }
  auto store = std::make_unique<SqliteStore>(dataDir, SqliteStore::Options{SqliteStore::BUSY_TIMEOUT_MS});
  if (!store->IsPersistent()) {
    Log::Error("prefs: cannot open the store " + store->FilePath().string() + "; nothing read or written");
    return nullptr;
  }
  return store;
}

// A float as the shortest decimal that reads back as the same float, as a JSON number.
nlohmann::json FloatJson(float value) {
  // The shortest form of a float, such as -1.17549435e-38 with 15 characters, leaves ample room in
  // 32 bytes for the terminator, which to_chars does not write itself.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  *result.ptr = '\0';
  // Reading the text back as a double is what keeps the output short. 0.1f widened directly would
  // print as 0.10000000149011612, while the text "0.1" parsed as a double prints as 0.1.
  return std::strtod(text, nullptr);
}

// The type must be the one the store reports for the key, as both callers pass it, because it
// selects the getter. The fallbacks 0, 0.f and "" then stand in only if the value cannot be read.
nlohmann::json ValueJson(const SqliteStore& store, const std::string& key, Type type) {
  switch (type) {
    case Type::Int: return store.GetInt(key, 0);
    case Type::Float: return FloatJson(store.GetFloat(key, 0.f));
    case Type::String: return store.GetString(key, "");
  }
  return nullptr;
}

std::string Dump(const nlohmann::json& value) {
  // Stored text need not be valid UTF-8; show what can be shown instead of failing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The pointer refers into the static table of KnownKeys, so it stays valid after the call and must
// not be deleted. Null means the key is not in the table.
const KnownKey* FindKnownKey(const std::string& key) {
  for (const KnownKey& known : KnownKeys()) {
    if (known.key == key) return &known;
  }
  return nullptr;
}

// Why value does not fit key, or nothing when the game would read it as written.
std::optional<std::string> Misfit(const std::string& key, const PrefsValue& value) {
  // The checks run from general to specific: the key must be known, then the type must match, then
  // a switch must be 0 or 1. The first failure decides the message.
  const KnownKey* known = FindKnownKey(key);
  if (!known) {
    return "\"" + key + "\" is not one of the game's keys (see \"doodlemere prefs keys\")";
  }
  // Maps the variant's alternative to the store's type, so an int given for a float key counts as
  // a mismatch and is not converted.
  const Type given = std::holds_alternative<int>(value) ? Type::Int
                     : std::holds_alternative<float>(value) ? Type::Float
                                                            : Type::String;
  if (given != known->stored) {
    return "\"" + key + "\" holds " + (known->isSwitch ? std::string("a bool as an int") : TypeText(*known)) +
           "; give it with " + OptionFor(known->stored) + " (the game would read " + OptionFor(given) +
           " as the default " + known->defaultText + ")";
  }
  // std::get<int> cannot throw here: switch keys are stored as Type::Int, and the type check above
  // has already returned for a value of another type. With SoundActive, 0 and 1 pass and 2 is
  // refused.
  if (known->isSwitch && std::get<int>(value) != 0 && std::get<int>(value) != 1) {
    return "\"" + key + "\" is a switch stored as 1 (on) or 0 (off); the game would read " +
           std::to_string(std::get<int>(value)) + " as off";
  }
  return std::nullopt;
}

}  // namespace

const std::vector<KnownKey>& KnownKeys() {
  // Built on the first call and kept for the rest of the run, which is what lets FindKnownKey hand
  // out pointers. The default column is text for people: "absent" and "1st only" are descriptions,
  // not values that could be stored.
  static const std::vector<KnownKey> keys = {
      IntKey<ClearedStageLevel>("highest level cleared so far (0 = none)"),
      IntKey<TotalCoin>("the coin total"),
      IntKey<RoomLevel>("number of room items bought"),
      IntKey<InterstitialShowTimes>("interstitial adverts dismissed on the stage screen"),
      IntKey<CountFromNotification>("times the game was opened from a reminder"),
      SwitchKey<SoundActive>("sound switched on"),
      SwitchKey<VibrationActive>("haptic feedback switched on"),
      SwitchKey<InstagramFollowButtonTapped>("the social-page link was tapped (its coins are paid)"),
      // Keys held as fields of components that have no stored-value class of their own.
      {"ALREADY_RATED", Type::Int, false, "-1", "1 once the rating request was started or a rating given"},
      {"GDPR_OK", Type::Int, false, "absent", "present once consent was given (the gate writes 0)"},
      {"SKIN_CHARACTER", Type::Int, false, "0", "id of the item selected on the collection screen"},
      {"SKIN_CHARACTER_UNLOCKED", Type::String, false, "0", "ids of the unlocked collection items, e.g. 0,3,5"},
      {kPenSkinSelectedKey, Type::Int, false, "0", "id of the selected pen skin (absent: the first skin's id, 0)"},
      {kPenSkinUnlockStatesKey, Type::String, false, "1st only", "map pen-skin id -> unlocked (PrefsUtility text)"},
  };
  return keys;
}

void PrintKnownKeys(std::ostream& out) {
  // std::left stays in force on the stream, but setw covers only the next item, so each column
  // sets it again. A key of 30 characters or more would run into the type column.
  out << std::left << std::setw(30) << "KEY" << std::setw(8) << "TYPE" << std::setw(9) << "DEFAULT"
      << "MEANING\n";
  for (const KnownKey& key : KnownKeys()) {
    out << std::setw(30) << key.key << std::setw(8) << TypeText(key) << std::setw(9) << key.defaultText
        << key.meaning << (key.isSwitch ? " (stored as int 1/0)" : "") << "\n";
  }
}

// Takes the raw option text so that a bad number can be refused with a reason of its own. *why is
// written only when nothing is returned, and it must not be null.
std::optional<float> ParseFloatOption(const std::string& text, std::string* why) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  // strtod alone is too lenient. It stops at the x of "1.5x", so the end must be the end of the
  // text; it skips leading blanks, so " 1" needs the isspace test; and for an empty text the end
  // equals the start, so that case is tested separately.
  if (text.empty() || end != begin + text.size() || std::isspace(static_cast<unsigned char>(text[0]))) {
    *why = "\"" + text + "\" is not a number";
    return std::nullopt;
  }
  // The range is checked while the value is still a double: 1e39 is finite as a double but exceeds
  // the largest float, about 3.4e38. strtod also accepts "inf" and "nan", which isfinite turns
  // away here.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
    *why = text + " is not a finite float (at most " + std::to_string(std::numeric_limits<float>::max()) +
           " in size); non-finite floats are never stored";
    return std::nullopt;
  }
  // The check above makes this narrowing well defined; the value is rounded to a neighbouring
  // float, as with 0.1.
  return static_cast<float>(value);
}

int RunPrefsDump(const std::filesystem::path& dataDir) { return RunPrefsDump(dataDir, std::cout, std::cerr); }

int RunPrefsDump(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  // Has to exist before OpenStore runs, so that the reason for a failed opening reaches err. The
  // other commands keep the same order.
  ScopedLogToStream log(err);
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir);
  if (!store) return kPrefsFailed;
  // Starting from an explicit object makes an empty store print {}; a default-constructed JSON
  // value would print null.
  nlohmann::json all = nlohmann::json::object();
  for (const auto& [key, type] : store->Keys()) all[key] = ValueJson(*store, key, type);
  out << Dump(all) << "\n";
  return kPrefsOk;
}

int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key) {
  return RunPrefsGet(dataDir, key, std::cout, std::cerr);
}

int RunPrefsGet(const std::filesystem::path& dataDir, const std::string& key, std::ostream& out, std::ostream& err) {
  ScopedLogToStream log(err);
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir);
  if (!store) return kPrefsFailed;
  // The stored type decides how the value is read and printed, and an empty result is how an
  // absent key is told apart from a stored 0 or empty text.
  const std::optional<Type> type = store->TypeOf(key);
  if (!type) {
    Log::Error("prefs: no stored value for key \"" + key + "\"");
    return kPrefsFailed;
  }
  // A string bypasses Dump, so it comes out without quotes, escapes or replaced bytes. Numbers go
  // through ValueJson to get the same short form as in the dump.
  if (*type == Type::String) {
    out << store->GetString(key, "") << "\n";
  } else {
    out << Dump(ValueJson(*store, key, *type)) << "\n";
  }
  return kPrefsOk;
}

int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value, bool force) {
  return RunPrefsSet(dataDir, key, value, force, std::cerr);
}

int RunPrefsSet(const std::filesystem::path& dataDir, const std::string& key, const PrefsValue& value, bool force,
                std::ostream& err) {
  ScopedLogToStream log(err);
  // Stands outside the force block on purpose: --force lifts the rules about keys and types, but
  // not this one.
  if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
    Log::Error("prefs: refusing to store \"" + key + "\": " + std::to_string(*f) +
               " is not a finite number; nothing stored");
    return kPrefsRefused;
  }
  // Both refusals come before OpenStore, so a refused value neither creates the data directory nor
  // touches the store file.
  if (!force) {
    if (const std::optional<std::string> misfit = Misfit(key, value)) {
      Log::Error("prefs: refusing to store: " + *misfit + "; nothing stored (--force stores it anyway)");
      return kPrefsRefused;
    }
  }
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir);
  if (!store) return kPrefsFailed;
  // The type written follows the variant's alternative, not the table of known keys, which is how
  // --force can store a value of another type. The constexpr branches are needed because the
  // lambda is compiled once per alternative, and passing a string to TrySetInt would not compile.
  const bool stored = std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, int>) return store->TrySetInt(key, v);
        else if constexpr (std::is_same_v<V, float>) return store->TrySetFloat(key, v);
        else return store->TrySetString(key, v);
      },
      value);
  if (!stored) {
    Log::Error("prefs: could not store \"" + key + "\": " + store->LastError());
    return kPrefsFailed;
  }
  return kPrefsOk;
}

int RunPrefsDelete(const std::filesystem::path& dataDir, const std::string& key) {
  return RunPrefsDelete(dataDir, key, std::cerr);
}

int RunPrefsDelete(const std::filesystem::path& dataDir, const std::string& key, std::ostream& err) {
  ScopedLogToStream log(err);
  const std::unique_ptr<SqliteStore> store = OpenStore(dataDir);
  if (!store) return kPrefsFailed;
  // Checked first so that a missing key gets its own message and is not mixed up with a delete
  // that failed in the store.
  if (!store->HasKey(key)) {
    Log::Error("prefs: no stored value for key \"" + key + "\"; nothing deleted");
    return kPrefsFailed;
  }
  if (!store->TryDelete(key)) {
    Log::Error("prefs: could not delete \"" + key + "\": " + store->LastError());
    return kPrefsFailed;
  }
  return kPrefsOk;
}

// Registers the options with references to the members, which the parser fills before Run reads
// them. get, set and delete can share _key because exactly one subcommand is accepted per run.
PrefsCommandLine::PrefsCommandLine(CLI::App& app) {
  _prefs = app.add_subcommand("prefs", "Read or change stored values (for testers)");
  _prefs->require_subcommand(1);
  _prefs->footer(
      "Run \"doodlemere prefs keys\" for the game's keys with their types and defaults.\n"
      "Exit status: 0 done, 1 failed (store unusable, key absent, write failed), 2 refused (nothing changed).");
  _keys = _prefs->add_subcommand("keys", "List the game's keys with their types and defaults");
  _dump = _prefs->add_subcommand("dump", "Print every stored key with its value as one JSON object");
  _get = _prefs->add_subcommand("get", "Print one stored value");
  _get->add_option("KEY", _key)->required();
  _set = _prefs->add_subcommand("set", "Store one value (only the game's keys with their types, unless --force)");
  _set->add_option("KEY", _key)->required();
  auto* intOpt = _set->add_option("--int", _int, "Store an integer");
  // Bound to a string, unlike --int, so that ParseFloatOption judges the text and a bad number
  // ends in kPrefsRefused with a reason.
  auto* floatOpt = _set->add_option("--float", _float, "Store a finite float");
  auto* stringOpt = _set->add_option("--string", _string, "Store a text");
  // Exclusion works in both directions and excludes returns the option it was called on, so these
  // three calls cover all three pairs. None of the options is required here; Run reports when all
  // are missing.
  intOpt->excludes(floatOpt)->excludes(stringOpt);
  floatOpt->excludes(stringOpt);
  _set->add_flag("--force", _force, "Store a key the game does not know, or a value of another type");
  _delete = _prefs->add_subcommand("delete", "Remove one stored value");
  _delete->add_option("KEY", _key)->required();
}

bool PrefsCommandLine::Parsed() const { return _prefs->parsed(); }

int PrefsCommandLine::Run(const std::filesystem::path& dataDir) const { return Run(dataDir, std::cout, std::cerr); }

int PrefsCommandLine::Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) const {
  // Handled without opening a store, so listing the keys works even where the data directory is
  // unusable.
  if (_keys->parsed()) {
    PrintKnownKeys(out);
    return kPrefsOk;
  }
  if (_dump->parsed()) return RunPrefsDump(dataDir, out, err);
  if (_get->parsed()) return RunPrefsGet(dataDir, _key, out, err);
  if (_delete->parsed()) return RunPrefsDelete(dataDir, _key, err);
  if (_set->parsed()) {
    // At most one of the three optionals is set, because the options exclude each other, so the
    // order of these tests does not matter.
    if (_int) return RunPrefsSet(dataDir, _key, PrefsValue{*_int}, _force, err);
    if (_string) return RunPrefsSet(dataDir, _key, PrefsValue{*_string}, _force, err);
    if (_float) {
      std::string why;
      const std::optional<float> value = ParseFloatOption(*_float, &why);
      if (!value) {
        // RunPrefsSet sets up its own log stream, but this path returns before reaching it, so the
        // error line needs one here.
        ScopedLogToStream log(err);
        Log::Error("prefs: refusing to store \"" + _key + "\": " + why + "; nothing stored");
        return kPrefsRefused;
      }
      return RunPrefsSet(dataDir, _key, PrefsValue{*value}, _force, err);
    }
    err << "prefs set needs one of --int, --float, --string\n";
    return kPrefsRefused;
  }
  err << "prefs needs one of: keys, dump, get, set, delete\n";
  return kPrefsRefused;
}

}  // namespace dm
