// Wiring of a running game: backend events in, frames out.
#include "scenes/game_session.h"

#include "platform/log.h"
#include "platform/render/render_context.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/canvas.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_renderer.h"
#include "scenes/gallery_scene.h"
#include "scenes/scene_kit.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"

namespace dm {
namespace {

// Shows (or, headless, keeps) the frame once it is drawn.
class PresentSystem : public EngineSystem {
 public:
  explicit PresentSystem(Backend& backend) : _backend(backend) {}
  void OnPresent() override { _backend.Present(); }

 private:
  Backend& _backend;
};

}  // namespace

// Members are destroyed in reverse order of declaration, so the present system and the UI go
// before the engine they were built on. Keep the engine declared ahead of both.
GameSession::GameSession(Backend& backend, std::shared_ptr<const GameContent> content, float fixedFps)
    : _backend(backend), _content(std::move(content)), _fixedFps(fixedFps) {
  // A rate of zero or less leaves the engine's own timing setting alone; frames then advance by
  // what the caller passes to Frame.
  if (_fixedFps > 0) _engine.SetFixedFrameRate(_fixedFps);
  Framebuffer& frame = _backend.GetFramebuffer();
  _ui = std::make_unique<UiRoot>(_engine, frame.Width(), frame.Height());
  _ui->Renderer().SetTarget(&frame);
  // The screens' pastel background is the frame's clear colour, so no full-screen panel is drawn over it.
  _ui->Renderer().SetClearColor(palette::kBackground);
  // The bars around the game's area continue that background, in the window and in screenshots.
  _backend.SetLetterboxColor(palette::kBackground);
  _present = std::make_unique<PresentSystem>(_backend);
  _engine.AddSystem(_present.get());
  RegisterGameScenes(_engine, _content);
  RegisterGalleryScene(_engine);
}

// The engine holds only a raw pointer to the present system and outlives it, so the pointer is
// withdrawn before the members are destroyed.
GameSession::~GameSession() {
  _engine.RemoveSystem(_present.get());
}

// Drains the whole queue before answering. A quit event does not end the loop, so events queued
// behind it are still delivered, and once set the flag makes every later call return false.
bool GameSession::PumpEvents() {
  BackendEvent event;
  while (_backend.PollEvent(event)) {
    switch (event.kind) {
      case BackendEvent::Kind::Pointer: {
        const Vector2 p{event.pointer.position.x, event.pointer.position.y};
        switch (event.pointer.phase) {
          case PointerInput::Phase::Down: Events().InjectPointerDown(p); break;
          case PointerInput::Phase::Moved: Events().InjectPointerMove(p); break;
          case PointerInput::Phase::Up: Events().InjectPointerUp(p); break;
        }
        break;
      }
      case BackendEvent::Kind::ApplicationPause:
        // The observer hears of the pause or resume before the game's objects do.
        if (_pauseObserver) _pauseObserver(event.paused);
        _engine.SendApplicationPause(event.paused);
        break;
      case BackendEvent::Kind::Resized: Screen::SetSize(event.width, event.height); break;
      case BackendEvent::Kind::Back: BackStack::Back(); break;
      case BackendEvent::Kind::Quit: _quit = true; break;
    }
  }
  return !_quit && !_engine.QuitRequested();
}

void GameSession::Frame(float deltaTime) {
  // The window's framebuffer is replaced when the window is resized.
  _ui->Renderer().SetTarget(&_backend.GetFramebuffer());
  _engine.Step(deltaTime);
  // Decided after the step, so the system cursor follows what the step has just shown or hidden.
  _backend.SetSystemCursorVisible(!GameCursorShown());
}

// Goes through the drawer's singleton, so a scene without a drawer gives false. A cursor object
// under an inactive parent counts as hidden.
bool GameSession::GameCursorShown() {
  const LineDrawer* drawer = LineDrawer::Singleton.Get();
  if (!drawer) return false;
  for (const Ref<SceneObject>& cursor : {drawer->_drawPencil, drawer->_eraser}) {
    if (cursor && cursor->ActiveInHierarchy()) return true;
  }
  return false;
}

// Time is tested before events are pumped, so nothing is polled once the span has passed, and a
// quit ends the run early. The tiny allowance keeps a rounding shortfall under a billionth of a
// second from costing an extra frame.
void GameSession::RunFor(double seconds) {
  const double until = _engine.Time() + seconds;
  const float dt = _fixedFps > 0 ? 1.0f / _fixedFps : 1.0f / 60.0f;
  while (_engine.Time() + 1e-9 < until && PumpEvents()) Frame(dt);
}

// Maps each answer point from picture units to world units and then through the drawer's canvas to
// the screen. Without a stage manager, a drawer with a canvas, or a catalog entry for the current
// stage, the result is empty.
std::vector<Vector2> GameSession::AnswerStrokeOnScreen() const {
  StageManager* flow = StageManager::Singleton.Get();
  LineDrawer* drawer = LineDrawer::Singleton.Get();
  if (!flow || !drawer || !drawer->_canvas) return {};
  const StageDefinition* stage = _content->catalog.Find(flow->StageId());
  if (!stage) return {};
  std::vector<Vector2> points;
  for (const Vector2& p : stage->answerLine) points.push_back(drawer->_canvas->WorldToScreenPoint(PicturePointToWorld(p)));
  return points;
}

}  // namespace dm
