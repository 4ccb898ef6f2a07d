// A headless engine at 60 fps with the UI layer installed on a 540 × 960 screen, and helpers to
// tap and drag at screen points through the real event system.
#pragma once

#include <string>

#include "support/engine_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_root.h"

namespace dm::test {

class UiFixture : public EngineFixture {
 protected:
  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;

  UiFixture() : ui(engine, kWidth, kHeight) {}

  EventSystem& Events() { return ui.Events(); }

  // A root canvas object.
  Canvas* MakeCanvas(const std::string& name = "Canvas", RenderMode mode = RenderMode::Overlay, int sortOrder = 0);
  // A child with a fixed-size rectangle placed at `position` from the parent's centre, carrying a
  // ray-cast target.
  SceneObject* MakeTarget(SceneObject* parent, const std::string& name, Vector2 size, Vector2 position = {});

  // Pointer gestures, one frame per step.
  void Press(Vector2 screen);
  void MoveTo(Vector2 screen);
  void Release(Vector2 screen);
  void Tap(Vector2 screen);
  // Press at `from`, `steps` moves evenly to `to`, release at `to`.
  void Drag(Vector2 from, Vector2 to, int steps = 10);
  // The screen point of an object's rectangle centre.
  Vector2 ScreenCenterOf(SceneObject* object);

  UiRoot ui;
};

}  // namespace dm::test
