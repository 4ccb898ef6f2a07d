// A small collection screen for the tests: pen skins on an in-memory store, two pages of plain
// tiles (a main button, an icon, an outline, a lock surface and an ad button each), the genre, the
// manager, and a fake ad network with the rewarded-ad wrapper and a counting analytics service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/fake_ad_network.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "analytics/analytics_event_sender.h"
#include "collection/collection_genre.h"
#include "collection/collection_item.h"
#include "collection/collection_manager.h"
#include "collection/collection_page.h"
#include "platform/services/analytics_services.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/outline_effect.h"
#include "skins/skin_image_setter.h"
#include "state/prefs_utility.h"
#include "support/memory_store.h"
#include "support/ui_fixture.h"

namespace dm::test {

class CountingEventAnalytics : public EventAnalyticsService {
 public:
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>&) override { names.emplace_back(name); }
  int CountOf(const std::string& name) const {
    int n = 0;
    for (const std::string& each : names) n += each == name ? 1 : 0;
    return n;
  }
  std::vector<std::string> names;
};

// How one tile looks and answers.
struct TileLook {
  bool shown = false;
  bool locked = false;       // lock surface shown
  bool tappable = false;     // main button interactable
  bool outlined = false;
  int itemId = -1;

  bool operator==(const TileLook&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TileLook& t) {
  return out << "{id " << t.itemId << (t.shown ? " shown" : " hidden") << (t.locked ? " locked" : "")
             << (t.tappable ? " tappable" : "") << (t.outlined ? " outlined" : "") << "}";
}

class CollectionFixture : public UiFixture {
 public:
  static constexpr const char* kRewardUnit = "rw-0";
  static constexpr const char* kPenSkinRwdEvent = "pen_skin_rwd_shown";

  CollectionFixture() {
    Services::Reset();
    network = std::make_shared<FakeAdNetwork>();
    analytics = std::make_shared<CountingEventAnalytics>();
    Services::SetAds(network);
    Services::SetEventAnalytics(analytics);
    Services::SetSettings(Settings(nlohmann::json{{"mediation_sdk_key", std::string(86, 'K')}}));
  }
  ~CollectionFixture() override { Services::Reset(); }

  static Sprite DistinctSprite() { return Sprite::FromTexture(std::make_shared<Texture>(2, 2)); }

  // Stored values set before this call are the ones the skins start with. `pageSizes` gives the
  // tiles of each page; the first frame (every Start) has run on return.
  void Build(const std::vector<int>& skinIds, const std::vector<int>& pageSizes, bool withAds = true) {
    {
      CreationBatch batch(engine);
      if (withAds) {
        adManager = Create("MediationAdManager")->AddComponent<MediationAdManager>();
        adManager->androidAdUnits = AdUnits("int-0", std::vector<std::string>{kRewardUnit}, "ban-0");
        integrator = Create("RewardIntegrator")->AddComponent<RewardIntegrator>();
      }
      Create("AnalyticsEventSender")->AddComponent<AnalyticsEventSender>();
      for (int id : skinIds) skins.push_back({id, DistinctSprite(), DistinctSprite(), DistinctSprite()});
      setter = Create("SkinImageSetter")->AddComponent<SkinImageSetter>();
      setter->_skinSets = skins;

      canvas = &MakeCanvas("CollectionCanvas")->Owner();
      SceneObject* panel = Create("Panel", canvas);
      panel->Transform().Place({0, 0}, {0, 0}, {0, 0});
      genre = panel->AddComponent<CollectionGenre>();
      genre->SkinImageSetter = setter;
      int tileNumber = 0;
      for (std::size_t p = 0; p < pageSizes.size(); ++p) {
        SceneObject* pageObject = Create("Page" + std::to_string(p), panel);
        auto* page = pageObject->AddComponent<CollectionPage>();
        for (int i = 0; i < pageSizes[p]; ++i) {
          // Side by side in one row per page, 70 px apart, so every tile has its own spot on screen.
          const Vector2 at{-200.0f + 70.0f * static_cast<float>(i), 300.0f - 200.0f * static_cast<float>(p)};
          page->_Items.push_back(MakeTile(pageObject, tileNumber++, at));
        }
        genre->Pages.push_back(page);
        pages.push_back(page);
      }
      manager = Create("CollectionManager")->AddComponent<CollectionManager>();
      manager->_skinImageSetter = setter;
      manager->_collectionGenre = genre;
    }
    Step();
    if (withAds) network->FinishInitialization();
  }

  CollectionItem* MakeTile(SceneObject* page, int number, Vector2 at) {
    SceneObject* tileObject = MakeTarget(page, "Tile" + std::to_string(number), {60, 60}, at);
    auto* item = tileObject->AddComponent<CollectionItem>();
    item->Button = tileObject->AddComponent<Button>();
    item->_iconImage = Create("Icon", tileObject)->AddComponent<Image>();
    item->outline = tileObject->AddComponent<OutlineEffect>();
    // The lock lies over the main button: a tap on a locked tile lands on it and bubbles to the button.
    item->_lockSurface = MakeTarget(tileObject, "Lock", {60, 60});
    item->AdButton = MakeTarget(tileObject, "Ad", {20, 20}, {0, -20})->AddComponent<Button>();
    tiles.push_back(item);
    return item;
  }

  static TileLook LookOf(const CollectionItem& tile) {
    return {tile.Owner().ActiveSelf(), tile._lockSurface->ActiveSelf(), tile.Button->Interactable(), tile.IsSelected(),
            tile.ItemId};
  }
  std::vector<TileLook> Looks() const {
    std::vector<TileLook> looks;
    for (const CollectionItem* tile : tiles) looks.push_back(LookOf(*tile));
    return looks;
  }
  // What a shown tile of skin `id` looks like for the given unlock and selection.
  static TileLook Shown(int id, bool unlocked, bool selected) { return {true, !unlocked, unlocked, selected, id}; }

  // The page holding a tile must be showing for a tap to reach it.
  void TapTile(int tile) { Tap(ScreenCenterOf(&tiles[static_cast<std::size_t>(tile)]->Owner())); }
  void TapAd(int tile) { Tap(ScreenCenterOf(&tiles[static_cast<std::size_t>(tile)]->AdButton->Owner())); }

  void ReadyRewardedAd() { network->readyRewarded.insert(kRewardUnit); }
  void RaiseReward() { network->Rewarded.OnAdReceivedRewardEvent.Invoke(kRewardUnit, {"Reward", 1}, {}); }
  void CloseAdEarly() { network->Rewarded.OnAdHiddenEvent.Invoke(kRewardUnit, {}); }
  void FailAdDisplay() { network->Rewarded.OnAdDisplayFailedEvent.Invoke(kRewardUnit, AdErrorCode::kDisplayFailed, {}); }

  SkinImageSetter::UnlockMap StoredUnlocks() {
    return PrefsUtility::Deserialize<SkinImageSetter::UnlockMap>(
               prefs.Store().GetString(kPenSkinUnlockStatesKey, ""))
        .value_or(SkinImageSetter::UnlockMap{});
  }
  int StoredSelection() { return prefs.Store().GetInt(kPenSkinSelectedKey, -100); }

  ScopedMemoryPrefs prefs;
  std::shared_ptr<FakeAdNetwork> network;
  std::shared_ptr<CountingEventAnalytics> analytics;
  MediationAdManager* adManager = nullptr;
  RewardIntegrator* integrator = nullptr;
  std::vector<SkinImageSet> skins;
  SkinImageSetter* setter = nullptr;
  SceneObject* canvas = nullptr;
  CollectionGenre* genre = nullptr;
  std::vector<CollectionPage*> pages;
  std::vector<CollectionItem*> tiles;
  CollectionManager* manager = nullptr;
};

}  // namespace dm::test
