// The pen skins in the whole game: the scene's skin list and pictures, the pen cursor and the
// collection button following the selection, and the get panel closing on its button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/ui/image.h"
#include "skins/skin_get_panel.h"
#include "skins/skin_image_setter.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Runs the game scene through the session and matches what named objects show with the entries of
// the setter's skin list, comparing sprites by their image. The tests change the selection through
// the setter, then read the objects and the stored preferences to see that both followed. The
// panel test awards a skin first and taps the button afterwards, so that the effect of the tap
// stands alone.
class PenSkinsInGameTest : public GameFixture {
 protected:
  SkinImageSetter& Setter() {
    auto* setter = session->GetEngine().FindFirstActive<SkinImageSetter>();
    EXPECT_NE(setter, nullptr);
    return *setter;
  }
  const Sprite& ShownBy(const std::string& objectName) {
    // The false makes the lookup find inactive objects too: GiftPicture is read while its panel is
    // still hidden.
    SceneObject* object = session->GetEngine().FindObject(objectName, false);
    EXPECT_NE(object, nullptr) << objectName;
    static const Sprite kNone;
    Image* image = object ? object->GetComponent<Image>() : nullptr;
    return image ? image->GetSprite() : kNone;
  }
  void Shot(const char* file) {
    if (const char* dir = std::getenv("DOODLEMERE_SHOT_DIR")) {
      backend.RequestScreenshot((std::filesystem::path(dir) / file).string());
      // The requested picture needs a frame to be taken in, so one more runs here, but only in
      // runs with the variable set.
      Frames(1);
    }
  }
};

TEST_F(PenSkinsInGameTest, EverySkinHasItsOwnIdAndThreeLoadedPictures) {
  StartAt("GameScene");
  const std::vector<SkinImageSet>& skins = Setter().SkinSetList();
  ASSERT_GE(skins.size(), 6u);
  std::set<int> ids;
  for (const SkinImageSet& skin : skins) {
    SCOPED_TRACE(skin.Id);
    EXPECT_TRUE(ids.insert(skin.Id).second) << "id listed twice";
    for (const Sprite* picture : {&skin.Applyed, &skin.CollectionIcon, &skin.GiftPageSprite}) {
      ASSERT_TRUE(picture->image);
      EXPECT_FALSE(picture->IsPlaceholder());
    }
  }
}

TEST_F(PenSkinsInGameTest, PenAndCollectionButtonShowTheSelectedSkin) {
  StartAt("GameScene");
  SkinImageSetter& setter = Setter();
  const std::vector<SkinImageSet>& skins = setter.SkinSetList();
  ASSERT_GE(skins.size(), 3u);
  EXPECT_EQ(ShownBy("Pencil").image, skins[0].Applyed.image);
  EXPECT_EQ(ShownBy("SkinIcon").image, skins[0].Applyed.image);
  setter.Unlock(skins[2].Id);
  setter.Select(skins[2].Id);
  EXPECT_EQ(ShownBy("Pencil").image, skins[2].Applyed.image);
  EXPECT_EQ(ShownBy("SkinIcon").image, skins[2].Applyed.image);
  EXPECT_EQ(prefs.Store().GetInt(kPenSkinSelectedKey, -1), skins[2].Id);
}

TEST_F(PenSkinsInGameTest, GetButtonClosesThePanelAndChangesNothingElse) {
  StartAt("GameScene");
  SkinImageSetter& setter = Setter();
  SceneObject* panelObject = session->GetEngine().FindObject("SkinGetPanel", false);
  ASSERT_NE(panelObject, nullptr);
  EXPECT_FALSE(panelObject->ActiveSelf());
  SkinGetPanel* panel = panelObject->GetComponent<SkinGetPanel>();
  ASSERT_NE(panel, nullptr);

  // A copy, because Unlock moves NextSkin on to the next locked skin while the test still needs
  // this one's id. It relies on a skin still being locked.
  const SkinImageSet won = *setter.NextSkin();
  panel->SetSkinImage(won.GiftPageSprite);
  EXPECT_EQ(ShownBy("GiftPicture").image, won.GiftPageSprite.image);
  setter.Unlock(won.Id);
  setter.Select(won.Id);
  panelObject->SetActive(true);
  RunFor(0.3);
  Shot("skin_get_panel.png");

  // The snapshot comes after the award and before the tap, so a change is the button's doing. The
  // write count also catches a repeated Unlock, which writes again but leaves the map looking the
  // same.
  const SkinImageSetter::UnlockMap states = setter.UnlockedStates();
  const int writes = prefs.Store().WriteCount();
  Tap("BtnSkinGet");
  EXPECT_FALSE(panelObject->ActiveSelf());
  EXPECT_EQ(setter.UnlockedStates(), states);
  EXPECT_EQ(setter.SelectedSkinId(), won.Id);
  EXPECT_EQ(prefs.Store().WriteCount(), writes);
  EXPECT_TRUE(IsActive("DayText"));
}

}  // namespace
}  // namespace dm::test
