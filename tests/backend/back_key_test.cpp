// The back key (Esc): the back stack of open panels, and the key's way from the window to the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/sdl_event_translator.h"
#include "platform/ui/back_stack.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

namespace dm {
namespace {

class BackStackTest : public test::EngineFixture {
 protected:
  void TearDown() override { BackStack::Clear(); }

  // A panel object whose ClosablePanel registers it while it is shown; Step() lets it wake up.
  SceneObject* Panel(const std::string& name, bool shown = true) {
    SceneObject* panel = Create(name);
    panel->SetActive(shown);
    panel->AddComponent<ClosablePanel>();
    return panel;
  }
  std::vector<std::string> Shown(const std::vector<SceneObject*>& panels) {
    std::vector<std::string> names;
    for (SceneObject* p : panels)
      if (p->ActiveInHierarchy()) names.push_back(p->Name());
    return names;
  }
  using Names = std::vector<std::string>;
};

TEST_F(BackStackTest, BackClosesTheMostRecentlyOpenedPanelFirstAndThenNothing) {
  SceneObject* settings = Panel("Settings");
  SceneObject* room = Panel("Room");
  SceneObject* shop = Panel("Shop");
  Step();
  const std::vector<SceneObject*> all{settings, room, shop};
  const Names after[] = {{"Settings", "Room"}, {"Settings"}, {}, {}};
  const bool closed[] = {true, true, true, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("back #" + std::to_string(i + 1));
    EXPECT_EQ(BackStack::Back(), closed[i]);
    EXPECT_EQ(Shown(all), after[i]);
  }
}

TEST_F(BackStackTest, OpeningAgainMovesAPanelToTheTop) {
  SceneObject* settings = Panel("Settings");
  SceneObject* room = Panel("Room");
  Step();
  settings->SetActive(false);
  settings->SetActive(true);  // reopened: now above the room
  EXPECT_TRUE(BackStack::Back());
  EXPECT_EQ(Shown({settings, room}), Names{"Room"});
}

TEST_F(BackStackTest, HiddenAndDestroyedPanelsAreNotClosedAgain) {
  SceneObject* settings = Panel("Settings");
  SceneObject* room = Panel("Room");
  SceneObject* shop = Panel("Shop");
  Step();
  engine.DestroyObject(shop);   // gone: back must not touch it
  room->SetActive(false);       // closed by its own button
  EXPECT_EQ(BackStack::OpenCount(), 1u);
  EXPECT_TRUE(BackStack::Back());
  EXPECT_FALSE(settings->ActiveSelf());
  EXPECT_FALSE(BackStack::Back());
  EXPECT_FALSE(room->ActiveSelf());  // a closed panel is not opened or closed by back
}

TEST_F(BackStackTest, APanelWithItsOwnCloseRunsItAndAThrowingCloseIsLoggedNotPassedOn) {
  SceneObject* animated = Panel("Animated");
  SceneObject* broken = Panel("Broken");
  int animatedCloses = 0;
  animated->GetComponent<ClosablePanel>()->SetCloseAction([&] { ++animatedCloses; });
  broken->GetComponent<ClosablePanel>()->SetCloseAction([] { throw std::runtime_error("no tween"); });
  Step();
  EXPECT_TRUE(BackStack::Back());  // the broken one is on top
  EXPECT_TRUE(log.Contains("back: closing Broken failed: no tween"));
  EXPECT_TRUE(BackStack::Back());
  EXPECT_EQ(animatedCloses, 1);
  EXPECT_TRUE(animated->ActiveSelf());  // its own close decides when it hides
  EXPECT_FALSE(BackStack::Back());      // each open panel is closed once
}

TEST(BackKeyTranslationTest, EscAndTheDeviceBackKeyAreBackOncePerPress) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    Uint8 repeat;
    bool back;
  };
  const Case cases[] = {
      {"Esc", SDLK_ESCAPE, 0, true},
      {"device back key", SDLK_AC_BACK, 0, true},
      {"Esc held down", SDLK_ESCAPE, 1, false},
      {"another key", SDLK_q, 0, false},
      {"Enter", SDLK_RETURN, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlEventTranslator translator;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = c.key;
    key.key.repeat = c.repeat;
    std::deque<BackendEvent> out;
    translator.Translate(key, out);
    ASSERT_EQ(out.size(), c.back ? 1u : 0u);
    if (c.back) {
      EXPECT_EQ(out[0].kind, BackendEvent::Kind::Back);
    }
    key.type = SDL_KEYUP;
    out.clear();
    translator.Translate(key, out);
    EXPECT_TRUE(out.empty());  // the release is nothing
  }
}

// The back event from the backend, through the game's session, on the stage screen.
class BackInTheGameTest : public test::GameFixture {
 protected:
  void TearDown() override { BackStack::Clear(); }
  bool PressBack() {
    backend.Inject(BackendEvent::BackEvent());
    const bool running = session->PumpEvents();
    Frames(2);
    return running;
  }
};

TEST_F(BackInTheGameTest, OnTheStageScreenBackDoesNothingAndNeverQuits) {
  StartAt(kGameSceneName);
  RunFor(0.5);
  ASSERT_TRUE(IsActive("BtnHint"));
  const int stage = Flow().StageId();
  for (int press = 0; press < 3; ++press) {
    EXPECT_TRUE(PressBack());
    EXPECT_FALSE(session->GetEngine().QuitRequested());
  }
  EXPECT_TRUE(IsActive("BtnHint"));
  EXPECT_EQ(Flow().StageId(), stage);
}

TEST_F(BackInTheGameTest, BackClosesTheTopmostPanelOverTheStageAndThenLeavesTheStageAlone) {
  StartAt(kGameSceneName);
  SceneObject* lower = session->GetEngine().CreateObject("LowerPanel");
  lower->AddComponent<ClosablePanel>();
  SceneObject* upper = session->GetEngine().CreateObject("UpperPanel");
  upper->AddComponent<ClosablePanel>();
  Frames(1);
  EXPECT_TRUE(PressBack());
  EXPECT_FALSE(upper->ActiveSelf());
  EXPECT_TRUE(lower->ActiveSelf());
  EXPECT_TRUE(PressBack());
  EXPECT_FALSE(lower->ActiveSelf());
  EXPECT_TRUE(PressBack());
  EXPECT_FALSE(session->GetEngine().QuitRequested());
  EXPECT_TRUE(IsActive("BtnHint"));
}

}  // namespace
}  // namespace dm
