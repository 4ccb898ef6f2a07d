// The rating panel as the stage screen builds it, on its own overlay canvas, with an in-memory store,
// recorded URLs and the settings' store pages and support address.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "shell/rating_panel.h"
#include "shell/rating_scene.h"
#include "support/memory_store.h"
#include "support/opened_urls.h"
#include "support/ui_fixture.h"

namespace dm::test {

inline constexpr const char* kStorePage = "https://store.example.com/app/doodlemere-test";
inline constexpr const char* kIosPage = "https://ios.example.com/app/doodlemere-test";
inline constexpr const char* kSupport = "help@doodlemere-test.example.com";

class RatingFixture : public UiFixture {
 protected:
  RatingFixture() {
    Services::SetSettings(Settings(nlohmann::json{{"store_pages", {{"android", kStorePage}, {"ios", kIosPage}}},
                                                  {"support_email", kSupport}}));
  }
  // Builds the panel (as the game scene does) and runs its first frame.
  void Build() {
    SceneKit kit{engine, DOODLEMERE_ASSET_DIR};
    panel = BuildRatingScene(kit, Services::GetSettings(), false);
    Step();
  }
  // Opens the star card the way the desktop review dialog does.
  void OpenCard() {
    ASSERT_TRUE(panel->OpenAsReviewPrompt([this] { ++closes; }));
    Step();
  }
  void TapNamed(const std::string& name) {
    SceneObject* object = engine.FindObject(name);
    ASSERT_NE(object, nullptr) << name << " is not shown";
    Tap(ScreenCenterOf(object));
  }
  bool CardShown() { return panel->_starPanel && panel->_starPanel->ActiveInHierarchy(); }
  int StoredRated() { return Prefs::Store().GetInt(RatingPanel::ALREADY_RATED_KEY, RatingPanel::NOT_YET_READ); }
  Color StarColor(int index) { return panel->_stars.at(index)->Owner().GetComponent<Image>()->GetColor(); }
  Color SubmitTextColor() { return panel->_submitBtn->Owner().GetComponentInChildren<Text>(true)->GetColor(); }

  ScopedMemoryPrefs prefs;
  OpenedUrls urls;
  RatingPanel* panel = nullptr;
  int closes = 0;
};

}  // namespace dm::test
