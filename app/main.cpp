// The doodlemere executable: the game in a window or headless, and tools for testers.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "game_app.h"
#include "launch_options.h"
#include "platform/data_dir.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "prefs_command.h"
#include "reminders_command.h"
#include "stage_check_command.h"

namespace {

// A CLI11 check that runs one of the launch option checks on the text as given.
CLI::Validator Checked(std::function<std::string(const std::string&)> check, std::string description) {
  // CLI11 takes an empty result as a pass and any other text as the error message. The check is
  // moved into the lambda, so the validator owns it after this function returns.
  return CLI::Validator([check = std::move(check)](std::string& text) { return check(text); }, std::move(description));
}

// An empty file or folder name is a mistake (an unset variable in a script, say), never "the default":
// an empty --data-dir would otherwise write into the player's own progress.
const CLI::Validator kNotEmpty = Checked([](const std::string& t) { return dm::CheckNotEmpty(t); }, "");

// Binds each option to a field of `o` or to `size` by reference; values arrive only during the
// parse, so both must outlive it. An option that is not given leaves the field's default alone.
void AddRunOptions(CLI::App& app, dm::LaunchOptions& o, std::string& size) {
  using dm::CheckNumber, dm::CheckWholeNumber;
  app.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows");
  auto* seconds = app.add_option("--seconds", o.seconds, "Headless: stop after this many seconds of game time")
                      ->check(Checked([](const std::string& t) { return CheckNumber(t, 0, false, dm::kMaxSeconds); },
                                      "SECONDS (0, 86400]"));
  auto* frames = app.add_option("--frames", o.frames, "Headless: stop after this many frames")
                     ->check(Checked([](const std::string& t) { return CheckWholeNumber(t, 1, dm::kMaxFrames); },
                                     "FRAMES 1..100000000"));
  // Giving both is a usage error, so RunHeadless never has to weigh one limit against the other.
  seconds->excludes(frames);
  app.add_option("--fps", o.fps, "Frames per second of game time (headless)")
      ->check(Checked([](const std::string& t) { return CheckNumber(t, dm::kMinFps, true, dm::kMaxFps); }, "FPS 1..1000"));
  app.add_option("--log", o.logFile, "Write every log line to this file")->type_name("FILE")->check(kNotEmpty);
  app.add_option("--settings", o.settingsFile, "Settings file that overrides assets/settings.json key by key")
      ->type_name("FILE")
      ->check(kNotEmpty);
  // One option fills two fields, so it is kept as text here and split by ParseSize after the
  // parse.
  app.add_option("--size", size, "Framebuffer size, each side 64..8192 (default 540x960)")->type_name("WIDTHxHEIGHT");
  app.add_option("--script", o.scriptFile, "Headless script (JSON Lines of timed actions, at most 1 MiB)")
      ->type_name("FILE")
      ->check(kNotEmpty);
  app.add_option("--screenshot", o.screenshotFile, "Headless: write the last frame to this PNG")
      ->type_name("PNG")
      ->check(kNotEmpty);
  // The upper limit is the largest 32-bit unsigned value, matching the unsigned field that
  // receives it.
  app.add_option("--seed", o.seed, "Seed of the game's random numbers")
      ->check(Checked([](const std::string& t) { return CheckWholeNumber(t, 0, 4294967295LL); }, "SEED 0..4294967295"));
  // Has no check for empty text: RunGame then simply sets no language override.
  app.add_option("--lang", o.lang, "System language to report (e.g. en, ja)");
  app.add_flag("--offline", o.offline, "Behave as if there were no network");
  // Only emptiness is checked here. Whether the scene exists is known once the engine is up, where
  // StartFirstScene reports an unknown name with status 2.
  app.add_option("--scene", o.scene, "First scene to load (default: the loading scene; 'gallery' shows every widget)")
      ->type_name("NAME")
      ->check(kNotEmpty);
  app.add_option("--from-notification", o.fromNotification,
                 "Start as if the player opened the game from a reminder of this channel (e.g. regularly)")
      ->type_name("CHANNEL")
      ->check(kNotEmpty);
  auto* autoplay =
      app.add_option("--autoplay", o.autoplayLevels,
                     "Headless: a built-in player solves this many levels (answer strokes, Next, closing ads), "
                     "prints a summary and ends the run")
          ->check(Checked([](const std::string& t) { return CheckWholeNumber(t, 1, dm::kMaxAutoplayLevels); },
                          "LEVELS 1..100000"));
  // The script and the built-in player would both drive the input. get_option throws for a name
  // not yet added, so --script must be registered before this line.
  autoplay->excludes(app.get_option("--script"));
  app.add_option("--record", o.recordFile, "Write the session's input to this file as a script that replays it")
      ->type_name("FILE")
      ->check(Checked(
          [](const std::string& t) {
            // Emptiness is tested first because CheckOutputFolder accepts an empty name.
            const std::string empty = dm::CheckNotEmpty(t);
            return empty.empty() ? dm::CheckOutputFolder(t) : empty;
          },
          "FILE"));
}

// Repeats the meanings of ExitStatus in words; a change to either has to be made in both.
constexpr const char* kExitStatusHelp =
    "Options may also follow a subcommand: doodlemere prefs dump --data-dir DIR\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  the game or tool could not do its job (data directory, window, output file, failing stage check)\n"
    "  2  the command line is wrong (unknown option, bad value, missing folder, unknown scene)\n"
    "  3  the script could not be read, or one of its actions could not be carried out";

}  // namespace

// Parses first, then makes the checks the parser could not, and only then runs one subcommand or
// the game. Each usage mistake found here ends with status 2 before any of them starts.
int main(int argc, char** argv) {
  CLI::App app{"Doodlemere, a drawing-puzzle game"};
  // No subcommand is allowed as well, and means playing the game.
  app.require_subcommand(0, 1);
  // Global options may follow a subcommand too: `doodlemere prefs dump --data-dir D`.
  app.fallthrough();
  app.set_version_flag("--version", std::string("doodlemere ") + DOODLEMERE_VERSION);
  app.footer(kExitStatusHelp);
  dm::LaunchOptions options;
  std::string size;
  // A plain string for the parser; it is copied into the optional field only when given, so that
  // the field stays unset otherwise.
  std::string dataDir;
  app.add_option("--data-dir", dataDir, "Data directory (default: $XDG_DATA_HOME/doodlemere)")
      ->type_name("DIR")
      ->check(kNotEmpty);
  AddRunOptions(app, options, size);

  const dm::PrefsCommandLine prefs(app);

  CLI::App* check = app.add_subcommand("check-stages", "Check every stage: pictures exist and the answer stroke solves it");
  CLI::App* reminders = app.add_subcommand("reminders", "Print the reminder notifications the game left scheduled");

  try {
    // --help and --version also leave by throwing a ParseError, one whose exit code is 0, so
    // nothing after the try block runs for them.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 has a status per kind of mistake; ours are few: help and version are success, the rest usage.
    if (error.get_exit_code() == 0) return app.exit(error) == 0 ? dm::kExitOk : dm::kExitBadUsage;
    // The message quotes the arguments, which must not move the terminal's cursor or colours.
    std::cerr << dm::EscapeForLog(error.what()) << "\nRun with --help for more information.\n";
    return dm::kExitBadUsage;
  }

  if (!dataDir.empty()) options.dataDir = dataDir;
  // Without --size the defaults of 540x960 stay in place.
  if (!size.empty() && !dm::ParseSize(size, options.width, options.height)) {
    std::cerr << "--size must be WIDTHxHEIGHT with each side from " << dm::kMinSide << " to " << dm::kMaxSide
              << " pixels (e.g. 540x960), not " << dm::EscapeForLog(size) << "\n";
    return dm::kExitBadUsage;
  }
  // Checked before the run, so that a long headless game does not end with a screenshot it cannot
  // write: "--screenshot out/a.png" without a folder "out" stops here. An option that was not
  // given holds an empty name and passes. --record has had the same check during the parse.
  for (const auto& [option, file] :
       {std::pair{"--screenshot", &options.screenshotFile}, std::pair{"--log", &options.logFile}}) {
    if (const std::string problem = dm::CheckOutputFolder(*file); !problem.empty()) {
      std::cerr << option << ": " << dm::EscapeForLog(problem) << "\n";
      return dm::kExitBadUsage;
    }
  }
  // Used by the prefs and reminders tools only; the game resolves the folder again from
  // options.dataDir in GameBoot::Start.
  const auto dir = dm::ResolveDataDir(options.dataDir);

  if (prefs.Parsed()) return prefs.Run(dir);
  if (check->parsed()) return dm::RunStageCheck(options);
  if (reminders->parsed()) return dm::RunReminders(dir);
  // Reached only when no subcommand was given, so --from-notification has no effect on the tools.
  // The channel is recorded before RunGame because the game is already over when that call
  // returns.
  if (!options.fromNotification.empty()) {
    dm::Services::SetOpenedFromNotification(dm::NotificationIntent{options.fromNotification});
  }
  return dm::RunGame(options);
}
