// The whole game, headless at 540 x 960 and 60 frames per second, on an in-memory store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/backend/headless_backend.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/script/scene_dump.h"
#include "platform/services/services.h"
#include "platform/ui/screen.h"
#include "scenes/game_session.h"
#include "shell/gdpr_manager.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"
#include "support/fresh_process.h"
#include "support/memory_store.h"

namespace dm::test {

class GameFixture : public ::testing::Test {
 protected:
  GameFixture() : backend(540, 960) {}

  // Builds the session; call after setting stored values that the start should see. Unless a case
  // clears `consentGiven`, the player agreed to the consent screen before this start.
  void StartAt(const char* scene, const std::filesystem::path& assets = DOODLEMERE_ASSET_DIR) {
    if (consentGiven) prefs.Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    session = std::make_unique<GameSession>(backend, GameContent::Load(assets, false, 1), 60.0f);
    session->GetEngine().LoadScene(scene);
    session->RunFor(0.1);
  }
  void RunFor(double seconds) { session->RunFor(seconds); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame(1.0f / 60.0f);
  }
  StageManager& Flow() { return *StageManager::Singleton; }

  // Presses at the first point, moves one point per frame, releases; then waits for the result.
  std::optional<DrawResult> Stroke(const std::vector<Vector2>& screenPoints) {
    std::optional<DrawResult> result;
    Subscription s = LineDrawer::Singleton->OnDrawEnd().Subscribe([&](const DrawResult& r) { result = r; });
    session->Events().InjectPointerDown(screenPoints.front());
    Frames(1);
    for (size_t i = 1; i < screenPoints.size(); ++i) {
      session->Events().InjectPointerMove(screenPoints[i]);
      Frames(1);
    }
    session->Events().InjectPointerUp(screenPoints.back());
    Frames(3);
    return result;
  }
  std::optional<DrawResult> AnswerStroke() { return Stroke(session->AnswerStrokeOnScreen()); }
  // A press and release at the centre of the object's screen rectangle, taken by the next frame.
  void PressAndRelease(const std::string& name) {
    SceneObject* object = session->GetEngine().FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    const auto rect = ScreenRectOf(*object);
    ASSERT_TRUE(rect);
    const Vector2 centre = rect->CenterLowerLeftOrigin(static_cast<float>(Screen::Height()));
    session->Events().InjectPointerDown(centre);
    session->Events().InjectPointerUp(centre);
  }
  void Tap(const std::string& name) {
    PressAndRelease(name);
    Frames(1);
  }
  bool IsActive(const std::string& name) {
    SceneObject* object = session->GetEngine().FindObject(name, false);
    return object && object->ActiveInHierarchy();
  }

  bool consentGiven = true;
  FreshProcess fresh;
  ScopedLogCapture log;
  ScopedMemoryPrefs prefs;
  HeadlessBackend backend;
  std::unique_ptr<GameSession> session;
};

}  // namespace dm::test
