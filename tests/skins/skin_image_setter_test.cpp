// Pen skins: creation from the store (first start, a shorter stored list, bad stored values),
// unlocking, selecting, and the order in which presents win skins.
#include "skins/skin_image_setter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "state/prefs_utility.h"
#include "support/engine_fixture.h"
#include "support/memory_store.h"

namespace dm {
namespace {

using UnlockMap = SkinImageSetter::UnlockMap;

constexpr const char* kUnlockKey = "TestSkinUnlocks";
constexpr const char* kSelectedKey = "TestSkinSelected";

Sprite DistinctSprite() { return Sprite::FromTexture(std::make_shared<Texture>(2, 2)); }

// Skins with the given ids, each with pictures of its own.
std::vector<SkinImageSet> Skins(const std::vector<int>& ids) {
  std::vector<SkinImageSet> skins;
  for (int id : ids) skins.push_back({id, DistinctSprite(), DistinctSprite(), DistinctSprite()});
  return skins;
}

class SkinImageSetterTest : public test::EngineFixture {
 protected:
  // Builds the setter as a scene does: fields first, creation after.
  SkinImageSetter& Create(const std::vector<int>& ids) {
    skins = Skins(ids);
    CreationBatch batch(engine);
    SceneObject* object = engine.CreateObject("SkinImageSetter");
    pen = engine.CreateObject("Pen")->AddComponent<Image>();
    button = engine.CreateObject("CollectionButtonSkin")->AddComponent<Image>();
    setter = object->AddComponent<SkinImageSetter>();
    setter->_unlockStatePrefsKey = kUnlockKey;
    setter->_selectedIndexPrefsKey = kSelectedKey;
    setter->_skinSets = skins;
    setter->_targetSkin = pen;
    setter->_collectionSkinBtnImage = button;
    return *setter;
  }
  std::optional<UnlockMap> StoredMap() {
    if (!prefs.Store().HasKey(kUnlockKey)) return std::nullopt;
    return PrefsUtility::Deserialize<UnlockMap>(prefs.Store().GetString(kUnlockKey, ""));
  }
  std::optional<int> StoredSelection() {
    if (!prefs.Store().HasKey(kSelectedKey)) return std::nullopt;
    return prefs.Store().GetInt(kSelectedKey, -100);
  }
  const Sprite& ApplyedOf(int id) {
    for (const SkinImageSet& s : skins) {
      if (s.Id == id) return s.Applyed;
    }
    ADD_FAILURE() << "no skin " << id;
    return skins.front().Applyed;
  }
  bool Shows(const Image* image, const Sprite& sprite) { return image->GetSprite().texture == sprite.texture; }

  test::ScopedMemoryPrefs prefs;
  std::vector<SkinImageSet> skins;
  SkinImageSetter* setter = nullptr;
  Image* pen = nullptr;
  Image* button = nullptr;
};

TEST_F(SkinImageSetterTest, FirstStartUnlocksAndSelectsTheFirstSkinAndStoresBoth) {
  SkinImageSetter& s = Create({4, 1, 7});
  const UnlockMap expected = {{4, true}, {1, false}, {7, false}};
  EXPECT_EQ(s.UnlockedStates(), expected);
  EXPECT_EQ(s.SelectedSkinId(), 4);
  EXPECT_EQ(s.SelectedSkin().Id, 4);
  EXPECT_TRUE(Shows(pen, ApplyedOf(4)));
  EXPECT_TRUE(Shows(button, ApplyedOf(4)));
  EXPECT_EQ(StoredMap(), expected);
  EXPECT_EQ(StoredSelection(), 4);
  EXPECT_FALSE(s.IsUnlockCompleted());
  ASSERT_TRUE(s.NextSkin());
  EXPECT_EQ(s.NextSkin()->Id, 1);
}

// What creation makes of an unlock map stored by an earlier run: listed ids it lacks are added as
// locked (the first skin included), ids it holds that the list lost stay, and the result is
// written back at once.
TEST_F(SkinImageSetterTest, StoredMapIsMergedOverTheListAndWrittenBack) {
  struct Case {
    const char* what;
    UnlockMap stored;
    UnlockMap merged;
  };
  const Case cases[] = {
      {"written when the list was shorter", {{0, true}, {1, true}}, {{0, true}, {1, true}, {2, false}, {3, false}}},
      {"without the first skin", {{1, true}}, {{0, false}, {1, true}, {2, false}, {3, false}}},
      {"with an id the list lost", {{0, true}, {9, true}}, {{0, true}, {1, false}, {2, false}, {3, false}, {9, true}}},
      {"complete already", {{0, true}, {1, true}, {2, true}, {3, true}}, {{0, true}, {1, true}, {2, true}, {3, true}}},
      {"empty map", {}, {{0, false}, {1, false}, {2, false}, {3, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs.Store().Clear();
    PrefsUtility::SaveDict(kUnlockKey, c.stored);
    SkinImageSetter& s = Create({0, 1, 2, 3});
    EXPECT_EQ(s.UnlockedStates(), c.merged);
    EXPECT_EQ(StoredMap(), c.merged);
    Destroy(&s.Owner());
  }
}

// Stored text that reads as no map counts as no stored map: the default, merged and written.
TEST_F(SkinImageSetterTest, UnreadableStoredMapGivesTheDefaultMap) {
  const std::string notAMap = PrefsUtility::Serialize(std::vector<std::string>{"x"});
  for (const std::string& text : {std::string(), std::string("AAAA"), std::string("not base64!"), notAMap}) {
    SCOPED_TRACE(text);
    prefs.Store().Clear();
    prefs.Store().SetString(kUnlockKey, text);
    SkinImageSetter& s = Create({3, 5, 6});
    const UnlockMap expected = {{3, true}, {5, false}, {6, false}};
    EXPECT_EQ(s.UnlockedStates(), expected);
    EXPECT_EQ(StoredMap(), expected);
    // The writer is in place: a later unlock is stored.
    s.Unlock(6);
    EXPECT_EQ(StoredMap(), (UnlockMap{{3, true}, {5, false}, {6, true}}));
    Destroy(&s.Owner());
  }
}

TEST_F(SkinImageSetterTest, StoredSelectionIsKeptOnlyWhenListed) {
  struct Case {
    int stored;
    int selected;
    bool warned;
  };
  for (const Case& c : {Case{2, 2, false}, Case{0, 0, false}, Case{7, 0, true}, Case{-1, 0, true}}) {
    SCOPED_TRACE(c.stored);
    prefs.Store().Clear();
    log.Sink().Clear();
    prefs.Store().SetInt(kSelectedKey, c.stored);
    SkinImageSetter& s = Create({0, 1, 2, 3, 4, 5});
    EXPECT_EQ(s.SelectedSkinId(), c.selected);
    EXPECT_EQ(StoredSelection(), c.selected);
    EXPECT_TRUE(Shows(pen, ApplyedOf(c.selected)));
    EXPECT_TRUE(Shows(button, ApplyedOf(c.selected)));
    EXPECT_EQ(log.Contains("is not the id of a listed pen skin"), c.warned);
    // Creation went on to the end: the unlock map is stored and skins won later are too.
    ASSERT_TRUE(StoredMap());
    s.Unlock(4);
    EXPECT_TRUE(StoredMap()->at(4));
    Destroy(&s.Owner());
  }
}

TEST_F(SkinImageSetterTest, StoredSelectionOfAnotherTypeSelectsTheFirstSkin) {
  prefs.Store().SetString(kSelectedKey, "2");
  SkinImageSetter& s = Create({0, 1, 2});
  EXPECT_EQ(s.SelectedSkinId(), 0);
  EXPECT_EQ(StoredSelection(), 0);
  EXPECT_TRUE(log.Contains("stored \"TestSkinSelected\" is not an integer; selecting the first skin, 0"));
}

TEST_F(SkinImageSetterTest, UnlockOfAnUnlockedSkinStillNotifiesAndWrites) {
  SkinImageSetter& s = Create({0, 1, 2});
  std::vector<UnlockMap> seen;
  Subscription sub = s.OnUnlockedStatesChanged().Subscribe([&](const UnlockMap& m) { seen.push_back(m); });
  ASSERT_EQ(seen.size(), 1u);  // the current map on subscription

  prefs.Store().SetString(kUnlockKey, "overwritten by someone");
  const int writes = prefs.Store().WriteCount();
  s.Unlock(0);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back(), (UnlockMap{{0, true}, {1, false}, {2, false}}));
  EXPECT_EQ(prefs.Store().WriteCount(), writes + 1);
  EXPECT_EQ(StoredMap(), seen.back());

  s.Unlock(2);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back(), (UnlockMap{{0, true}, {1, false}, {2, true}}));
  EXPECT_EQ(StoredMap(), seen.back());
}

TEST_F(SkinImageSetterTest, SelectOfTheCurrentIdWritesNothingAndChangesNoImage) {
  SkinImageSetter& s = Create({0, 1, 2});
  s.Select(1);
  ASSERT_TRUE(Shows(pen, ApplyedOf(1)));
  std::vector<int> ids;
  Subscription sub = s.OnSelectedIdChanged().Subscribe([&](const int& id) { ids.push_back(id); });

  const Sprite marker = DistinctSprite();
  pen->SetSprite(marker);
  button->SetSprite(marker);
  const int writes = prefs.Store().WriteCount();
  s.Select(1);
  EXPECT_EQ(prefs.Store().WriteCount(), writes);
  EXPECT_TRUE(Shows(pen, marker));
  EXPECT_TRUE(Shows(button, marker));
  EXPECT_EQ(ids, std::vector<int>{1});

  s.Select(2);
  EXPECT_EQ(prefs.Store().WriteCount(), writes + 1);
  EXPECT_EQ(StoredSelection(), 2);
  EXPECT_TRUE(Shows(pen, ApplyedOf(2)));
  EXPECT_TRUE(Shows(button, ApplyedOf(2)));
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

// Presents win the first locked skin of the list, so one unlocked on the collection screen is skipped.
TEST_F(SkinImageSetterTest, PresentsSkipSkinsUnlockedElsewhere) {
  SkinImageSetter& s = Create({10, 20, 30});
  std::vector<std::optional<int>> next;
  Subscription sub = s.OnNextSkinChanged().Subscribe([&](const std::optional<SkinImageSet>& skin) {
    next.push_back(skin ? std::optional<int>(skin->Id) : std::nullopt);
  });
  s.Unlock(30);  // on the collection screen
  ASSERT_TRUE(s.NextSkin());
  EXPECT_EQ(s.NextSkin()->Id, 20);
  EXPECT_FALSE(s.IsUnlockCompleted());

  s.Unlock(s.NextSkin()->Id);  // the present
  EXPECT_TRUE(s.IsUnlockCompleted());
  EXPECT_FALSE(s.NextSkin());
  EXPECT_EQ(next, (std::vector<std::optional<int>>{20, 20, std::nullopt}));
}

// An id the list lost, stored as locked, leaves the unlocking incomplete with nothing to win.
TEST_F(SkinImageSetterTest, LockedIdTheListLostLeavesNoNextSkin) {
  PrefsUtility::SaveDict(kUnlockKey, UnlockMap{{0, true}, {1, true}, {2, true}, {9, false}});
  SkinImageSetter& s = Create({0, 1, 2});
  EXPECT_FALSE(s.IsUnlockCompleted());
  EXPECT_FALSE(s.NextSkin());
}

TEST_F(SkinImageSetterTest, SelectedSkinStreamFollowsTheSelection) {
  SkinImageSetter& s = Create({0, 1, 2});
  std::vector<int> seen;
  Subscription sub = s.OnSelectedSkinChanged().Subscribe([&](const SkinImageSet& skin) { seen.push_back(skin.Id); });
  s.Select(2);
  s.Select(2);
  s.Select(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 2, 0}));
}

}  // namespace
}  // namespace dm
