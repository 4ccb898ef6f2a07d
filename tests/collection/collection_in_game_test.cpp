// The collection screen in the whole game: the collection button opens it, its close button and
// the back input close it, every pen skin has a tile over two pages turned by the page buttons, and
// the collection's stored state holders are in the scene.
#include <gtest/gtest.h>

#include "collection/collection_genre.h"
#include "collection/collection_list.h"
#include "collection/collection_pager.h"
#include "collection/collection_skin_selected.h"
#include "collection/collection_skin_unlocked_list.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/image.h"
#include "skins/skin_image_setter.h"
#include "support/game_fixture.h"

namespace dm::test {
namespace {

// Plays the collection screen through a whole game session: a test starts the game scene, taps
// objects by name, then reads the result from the scene, the skin setter or the store. The two
// lookups differ in reach. Find returns the first active component of a type, while Genre goes
// through the panel by name, so tiles can be checked before the panel was ever opened.
class CollectionInGameTest : public GameFixture {
 protected:
  template <class T>
  T* Find() {
    return session->GetEngine().FindFirstActive<T>();
  }
  // The genre lives on the panel, so it is found with the panel hidden too.
  CollectionGenre* Genre() {
    SceneObject* panel = session->GetEngine().FindObject("CollectionPanel", false);
    return panel ? panel->GetComponent<CollectionGenre>() : nullptr;
  }
};

TEST_F(CollectionInGameTest, TheCollectionButtonOpensTheScreenAndItsCloseButtonAndBackCloseIt) {
  StartAt("GameScene");
  EXPECT_FALSE(IsActive("CollectionPanel"));
  struct Case {
    const char* name;
    bool viaBack;
  };
  // Both ways of closing run in one session, so the second pass also shows that the screen opens
  // again after the close button has shut it.
  for (const Case& c : {Case{"close button", false}, Case{"back", true}}) {
    SCOPED_TRACE(c.name);
    Tap("BtnCollectionOpen");
    ASSERT_TRUE(IsActive("CollectionPanel"));
    EXPECT_TRUE(IsActive("BtnCollectionClose"));
    if (c.viaBack) {
      EXPECT_TRUE(BackStack::Back());
    } else {
      Tap("BtnCollectionClose");
    }
    Frames(1);
    EXPECT_FALSE(IsActive("CollectionPanel"));
    // A second back input finding nothing proves that closing also took the panel off the back
    // stack; an entry left behind by the close button would make this return true.
    EXPECT_FALSE(BackStack::Back()) << "nothing else was open";
  }
}

TEST_F(CollectionInGameTest, EverySkinHasATileOverAtLeastTwoPagesAndTheFirstIsOutlined) {
  StartAt("GameScene");
  SkinImageSetter* setter = Find<SkinImageSetter>();
  CollectionGenre* genre = Genre();
  ASSERT_NE(setter, nullptr);
  ASSERT_NE(genre, nullptr);
  EXPECT_GE(genre->Pages.size(), 2u);
  const std::vector<CollectionItem*> tiles = genre->FilledTiles();
  // The sizes must match before the loop, which uses one position for both the tile and the skin
  // list.
  ASSERT_EQ(tiles.size(), setter->SkinSetList().size());
  for (std::size_t p = 0; p < tiles.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(tiles[p]->ItemId, setter->SkinSetList()[p].Id);
    EXPECT_EQ(tiles[p]->IsActive(), p == 0);
    EXPECT_EQ(tiles[p]->IsSelected(), p == 0);
    EXPECT_EQ(tiles[p]->_lockSurface->ActiveSelf(), p != 0);
  }
}

TEST_F(CollectionInGameTest, ThePageButtonsTurnBetweenThePagesAndShowOnlyWhereThereIsAPage) {
  StartAt("GameScene");
  Tap("BtnCollectionOpen");
  auto* pager = Find<CollectionPager>();
  ASSERT_NE(pager, nullptr);
  ASSERT_GE(pager->PageCount(), 2);
  EXPECT_TRUE(IsActive("CollectionPage1"));
  EXPECT_FALSE(IsActive("CollectionPage2"));
  EXPECT_FALSE(IsActive("BtnCollectionPagePrev"));
  // Page objects are named from 1 while PageIndex counts from 0. With three pages this taps twice,
  // ends at index 2 and leaves "CollectionPage3" showing.
  for (int page = 1; page < pager->PageCount(); ++page) Tap("BtnCollectionPageNext");
  EXPECT_EQ(pager->PageIndex(), pager->PageCount() - 1);
  EXPECT_FALSE(IsActive("CollectionPage1"));
  EXPECT_TRUE(IsActive("CollectionPage" + std::to_string(pager->PageCount())));
  EXPECT_FALSE(IsActive("BtnCollectionPageNext"));
  Tap("BtnCollectionPagePrev");
  EXPECT_EQ(pager->PageIndex(), pager->PageCount() - 2);
  // An index outside the pages is clamped, not refused: -5 lands on the first page and 99 on the
  // last.
  pager->ShowPage(-5);
  EXPECT_EQ(pager->PageIndex(), 0);
  pager->ShowPage(99);
  EXPECT_EQ(pager->PageIndex(), pager->PageCount() - 1);
}

TEST_F(CollectionInGameTest, ALockedTileTakesNoTapAndAnUnlockedOneSelectsItsSkin) {
  StartAt("GameScene");
  SkinImageSetter* setter = Find<SkinImageSetter>();
  ASSERT_NE(setter, nullptr);
  Tap("BtnCollectionOpen");
  Tap("BtnCollectionItem1");
  EXPECT_EQ(setter->SelectedSkinId(), setter->SkinSetList()[0].Id);
  setter->Unlock(setter->SkinSetList()[1].Id);
  Frames(1);
  Tap("BtnCollectionItem1");
  EXPECT_EQ(setter->SelectedSkinId(), setter->SkinSetList()[1].Id);
  EXPECT_TRUE(Genre()->FilledTiles()[1]->IsSelected());
  // The pen and the collection button show the chosen skin.
  for (const char* shown : {"Pencil", "SkinIcon"}) {
    SCOPED_TRACE(shown);
    // Passing false finds the object even while it is inactive.
    SceneObject* object = session->GetEngine().FindObject(shown, false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<Image>()->GetSprite().image, setter->SkinSetList()[1].Applyed.image);
  }
  EXPECT_FALSE(Genre()->FilledTiles()[0]->IsSelected());
}

TEST_F(CollectionInGameTest, TheCollectionsOwnStateIsInTheSceneAndStoresItsSelectionAtOnce) {
  StartAt("GameScene");
  ASSERT_NE(Find<CollectionSkinSelected>(), nullptr);
  ASSERT_NE(Find<CollectionSkinUnlockedList>(), nullptr);
  EXPECT_EQ(Find<CollectionSkinUnlockedList>()->Value(), std::vector<int>{0});
  // The fallback is -1, so reading 0 shows that the default selection was really written and not
  // just assumed.
  EXPECT_EQ(prefs.Store().GetInt("SKIN_CHARACTER", -1), 0);
}

}  // namespace
}  // namespace dm::test
