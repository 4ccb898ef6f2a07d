// The doodlemere executable: the game in a window or headless, and tools for testers.
#include <CLI/CLI.hpp>

#include <iostream>

#include "game_app.h"
#include "launch_options.h"
#include "platform/data_dir.h"
#include "prefs_command.h"
#include "stage_check_command.h"

namespace {

void AddRunOptions(CLI::App& app, dm::LaunchOptions& o, std::string& size) {
  app.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
  app.add_option("--seconds", o.seconds, "Headless: stop after this many seconds of game time")->check(CLI::PositiveNumber);
  app.add_option("--frames", o.frames, "Headless: stop after this many frames")->check(CLI::PositiveNumber);
  app.add_option("--fps", o.fps, "Frames per second of game time (headless)")->check(CLI::Range(1.0, 1000.0));
  app.add_option("--log", o.logFile, "Write every log line to this file");
  app.add_option("--settings", o.settingsFile, "Settings file that overrides assets/settings.json key by key");
  app.add_option("--size", size, "Framebuffer size, e.g. 540x960");
  app.add_option("--script", o.scriptFile, "Headless script (JSON Lines of timed actions)");
  app.add_option("--screenshot", o.screenshotFile, "Headless: write the last frame to this PNG");
  app.add_option("--seed", o.seed, "Seed of the game's random numbers");
  app.add_option("--lang", o.lang, "System language to report (e.g. en, ja)");
  app.add_flag("--offline", o.offline, "Behave as if there were no network");
  app.add_option("--scene", o.scene, "First scene to load (default: the loading scene; 'gallery' shows every widget)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Doodlemere, a drawing-puzzle game"};
  app.require_subcommand(0, 1);
  dm::LaunchOptions options;
  std::string size;
  std::string dataDir;
  app.add_option("--data-dir", dataDir, "Data directory (default: $XDG_DATA_HOME/doodlemere)");
  AddRunOptions(app, options, size);

  CLI::App* prefs = app.add_subcommand("prefs", "Read or change stored values (for testers)");
  prefs->require_subcommand(1);
  CLI::App* dump = prefs->add_subcommand("dump", "Print every stored key with its value as one JSON object");
  CLI::App* get = prefs->add_subcommand("get", "Print one stored value");
  std::string key;
  get->add_option("KEY", key)->required();
  CLI::App* set = prefs->add_subcommand("set", "Store one value");
  set->add_option("KEY", key)->required();
  std::optional<int> intValue;
  std::optional<float> floatValue;
  std::optional<std::string> stringValue;
  auto* intOpt = set->add_option("--int", intValue, "Store an integer");
  auto* floatOpt = set->add_option("--float", floatValue, "Store a float");
  auto* stringOpt = set->add_option("--string", stringValue, "Store a text");
  intOpt->excludes(floatOpt)->excludes(stringOpt);
  floatOpt->excludes(stringOpt);

  CLI::App* check = app.add_subcommand("check-stages", "Check every stage: pictures exist and the answer stroke solves it");

  CLI11_PARSE(app, argc, argv);

  if (!dataDir.empty()) options.dataDir = dataDir;
  if (!size.empty() && !dm::ParseSize(size, options.width, options.height)) {
    std::cerr << "--size must look like 540x960\n";
    return 2;
  }
  const auto dir = dm::ResolveDataDir(options.dataDir);

  if (dump->parsed()) return dm::RunPrefsDump(dir);
  if (get->parsed()) return dm::RunPrefsGet(dir, key);
  if (set->parsed()) {
    if (intValue) return dm::RunPrefsSet(dir, key, dm::PrefsValue{*intValue});
    if (floatValue) return dm::RunPrefsSet(dir, key, dm::PrefsValue{*floatValue});
    if (stringValue) return dm::RunPrefsSet(dir, key, dm::PrefsValue{*stringValue});
    std::cerr << "prefs set needs one of --int, --float, --string\n";
    return 2;
  }
  if (check->parsed()) return dm::RunStageCheck(options);
  return dm::RunGame(options);
}
