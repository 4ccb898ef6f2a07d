// Checks every stage by playing it headless: the answer and the stage's listed natural strokes solve it;
// a tap, a scribble and the stage's listed wrong strokes do not.
#include "stage_check_command.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "config/remote_config_data_store.h"
#include "game_boot.h"
#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"
#include "platform/services/sqlite_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/image_set.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"

namespace dm {
namespace {

constexpr float kFps = 60;

// Drives the real stage screen with injected pointer events. Play feeds a stroke in, the
// subscription made in CheckAll puts the drawer's result into _result, and Check compares the
// verdict with what the stage expects. The session and the problem list are held by reference and
// must outlive the checker.
class StageChecker {
 public:
  StageChecker(GameSession& session, std::vector<std::string>& problems) : _session(session), _problems(problems) {}

  void CheckAll() {
    _session.GetEngine().LoadScene(kGameSceneName);
    // Gives the scene some frames to start; the singletons are looked up only afterwards.
    _session.RunFor(0.1);
    StageManager* flow = StageManager::Singleton.Get();
    if (!flow || !flow->HasStarted() || !LineDrawer::Singleton) {
      _problems.push_back("the stage screen did not start");
      return;
    }
    // The callback runs inside the frames that Play steps through. Keeping the subscription in a
    // member ties it to the checker, whose this pointer it captures.
    _subscription = LineDrawer::Singleton->OnDrawEnd().Subscribe([this](const DrawResult& r) { _result = r; });
    for (const StageDefinition& stage : _session.Content().catalog.stages) Check(*flow, stage);
  }

 private:
  void Fail(const StageDefinition& stage, const std::string& what) {
    _problems.push_back("stage " + std::to_string(stage.id) + ": " + what);
  }

  // Levels count from 1, so 0 can mean that none was found. A position in the configured list is
  // only a candidate: an id at index 2 suggests level 3, which the stage manager must confirm. If
  // no candidate holds, every level is tried in turn.
  int LevelShowing(const StageManager& flow, int id) const {
    const auto& ids = RemoteConfigDataStore::Instance()->StageIdList.Value;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == id && flow.GetStageIdFromLevel(static_cast<int>(i) + 1) == id) return static_cast<int>(i) + 1;
    }
    for (int level = 1; level <= static_cast<int>(flow._imageSetModels.size()); ++level) {
      if (flow.GetStageIdFromLevel(level) == id) return level;
    }
    return 0;
  }

  // Needs at least one point, as front() and back() are used. One frame runs per point, so that
  // each move is handled separately.
  std::optional<DrawResult> Play(const std::vector<Vector2>& screenPoints) {
    // Without this, a stroke that yields nothing would be judged by the result of the stroke
    // before it.
    _result.reset();
    EventSystem& events = _session.Events();
    events.InjectPointerDown(screenPoints.front());
    _session.Frame(1 / kFps);
    for (size_t i = 1; i < screenPoints.size(); ++i) {
      events.InjectPointerMove(screenPoints[i]);
      _session.Frame(1 / kFps);
    }
    events.InjectPointerUp(screenPoints.back());
    // The result may arrive after the release, so up to three frames are allowed, stopping as soon
    // as it is there.
    for (int i = 0; i < 3 && !_result; ++i) _session.Frame(1 / kFps);
    return _result;
  }

  // Picture points become world points and then screen points through the drawer's own canvas, so
  // injected strokes land where a finger would.
  std::vector<Vector2> ToScreen(const std::vector<Vector2>& picturePoints) const {
    std::vector<Vector2> out;
    for (const Vector2& p : picturePoints) out.push_back(LineDrawer::Singleton->_canvas->WorldToScreenPoint(PicturePointToWorld(p)));
    return out;
  }

  // Problems are collected rather than ending the check, so one run reports as much as possible;
  // only a stage without a level stops early, as nothing can be played.
  void Check(StageManager& flow, const StageDefinition& stage) {
    const std::filesystem::path assets = _session.Content().assetDir;
    for (const std::string& path : {ImageSet::GetPathOfStageBefore(stage.id), ImageSet::GetPathOfStageAfter(stage.id)}) {
      if (!std::filesystem::exists(assets / (path + ".svg"))) Fail(stage, "missing picture " + path);
    }
    for (const auto& [name, range] : {std::pair{"distance", stage.distanceRange}, {"width", stage.widthRange},
                                      {"height", stage.heightRange}}) {
      if (!(range.Min <= range.Max)) Fail(stage, std::string(name) + " range has Min > Max");
    }
    const int level = LevelShowing(flow, stage.id);
    if (level == 0) {
      Fail(stage, "no level shows this stage");
      return;
    }
    const auto start = [&] {
      flow.Init(level);
      _session.Frame(1 / kFps);
    };
    start();

    // Asks the stage manager for the verdict against the current target picture. An unsolved
    // stroke leaves the stage running for the next one; a solved one restarts it, whether or not
    // solving was expected.
    const auto judge = [&](const std::vector<Vector2>& picturePoints, bool shouldSolve, const std::string& what) {
      const auto result = Play(ToScreen(picturePoints));
      if (!result) {
        Fail(stage, what + " produced no stroke result");
        return;
      }
      const bool solved = flow.IsSuccess(*flow._targetImageSet, *result);
      if (solved != shouldSolve) {
        Fail(stage, what + (shouldSolve ? " does not solve it: " : " solves it: ") + result->ToString());
      }
      if (solved) {
        // A solve may win a present whose panel would cover the next strokes: its delayed show is
        // dropped, and the stage starts again for the next stroke.
        flow.StopAllRoutines();
        start();
      }
    };
    judge({{500, 500}}, false, "a tap at the picture's centre");
    std::vector<Vector2> scribble;
    // Nine rows from y = 40 to 40 + 8 * 115 = 960, with 13 points each. Even rows run from x = 40
    // to 960 and odd rows back again, so the 117 points form one unbroken zigzag.
    for (int row = 0; row <= 8; ++row) {
      const float y = 40 + row * 115.0f;
      for (int step = 0; step <= 12; ++step) {
        const float t = static_cast<float>(step) / 12;
        scribble.push_back({row % 2 == 0 ? 40 + 920 * t : 960 - 920 * t, y});
      }
    }
    judge(scribble, false, "a scribble across the whole picture");
    for (const StageStroke& stroke : stage.strokesThatFail) judge(stroke.points, false, "the stroke \"" + stroke.name + "\"");
    // An answer needs two points to be a stroke; this also keeps an empty list away from Play.
    if (stage.answerLine.size() < 2) {
      Fail(stage, "has no answer stroke");
    } else {
      judge(stage.answerLine, true, "the answer stroke");
    }
    for (const StageStroke& stroke : stage.strokesThatSolve) judge(stroke.points, true, "the stroke \"" + stroke.name + "\"");
    // Keeps routines started by the last stroke from running on into the next stage.
    flow.StopAllRoutines();
  }

  GameSession& _session;
  std::vector<std::string>& _problems;
  std::optional<DrawResult> _result;
  Subscription _subscription;
};

}  // namespace

int RunStageCheck(const LaunchOptions& options) {
  auto capture = std::make_shared<MemorySink>();
  // Only problems are worth printing; the play-through's own log stays quiet.
  Log::AddSink(capture);
  // An in-memory store keeps the check away from the player's saved values. It has to be in place
  // before the session is created and starts reading them.
  Prefs::SetStore(SqliteStore::InMemory());
  // The check plays every stage, as a player who has agreed on the consent screen.
  Prefs::Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
  std::vector<std::string> problems;
  {
    // The inner block ends the session before the log capture is removed, so errors logged during
    // shutdown count too. Locals go in reverse order: the checker, then the session, then the
    // backend it uses.
    HeadlessBackend backend(options.width, options.height);
    auto content = GameContent::Load(GameBoot::AssetDir(), false, 1);
    for (const std::string& error : content->catalog.errors) problems.push_back(error);
    GameSession session(backend, content, kFps);
    StageChecker checker(session, problems);
    checker.CheckAll();
    std::cout << "checked " << content->catalog.stages.size() << " stages\n";
  }
  Log::RemoveSink(capture);
  // A logged error fails the run even when each stroke was judged as expected.
  for (const LogLine& line : capture->Lines()) {
    if (line.level == LogLevel::Error) problems.push_back("error logged: " + line.message);
  }
  for (const std::string& problem : problems) std::cerr << problem << "\n";
  if (problems.empty()) std::cout << "all stages pass\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace dm
