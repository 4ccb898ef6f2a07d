// The collection screen's content: two pages of tiles (six, then the rest with a note on skins to
// come), each tile a paper card with the skin's icon, a lock surface and an advertisement button.
#include "collection/collection_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "collection/collection_genre.h"
#include "collection/collection_item.h"
#include "collection/collection_list.h"
#include "collection/collection_manager.h"
#include "collection/collection_page.h"
#include "collection/collection_pager.h"
#include "collection/collection_skin_selected.h"
#include "collection/collection_skin_unlocked_list.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/outline_effect.h"
#include "scenes/scene_kit.h"
#include "skins/skin_image_setter.h"

namespace dm {
namespace {

// Above the HUD (10), a turning page (20) and the room (30); below the pen-skin popup (40).
constexpr int kCollectionSortOrder = 35;
constexpr int kColumns = 2;
constexpr int kRows = 3;
constexpr int kTilesPerPage = kColumns * kRows;
constexpr Vector2 kTileSize{400, 400};
constexpr float kColumnX[kColumns] = {-220, 220};
constexpr float kRowY[kRows] = {1440, 1010, 580};  // tile centres from the bottom of the layout
const Color kSelectedOutline = Color::FromHex(0x5CC98A);
const Color kLockShade{0.42f, 0.36f, 0.44f, 0.40f};

CollectionItem* BuildTile(SceneKit& kit, SceneObject* page, int index, Vector2 centre, bool japanese) {
  const std::string number = std::to_string(index);
  SceneObject* tile = kit.Node(page, "CollectionItem" + number, {0.5f, 0}, kTileSize, centre);
  kit.Panel(kit.Node(tile, "Shadow", {0.5f, 0.5f}, kTileSize, {0, -12}), palette::kShadow, {.cornerRadius = 48});
  SceneObject* faceObject = kit.Stretched(tile, "BtnCollectionItem" + number);
  Image* face = kit.Panel(faceObject, palette::kPaper, {.cornerRadius = 48, .raycast = Raycast::On});
  auto* button = faceObject->AddComponent<Button>();
  button->SetTargetGraphic(face);
  // Drawn beneath the face, the outline reads as a green ring around the selected card.
  auto* outline = faceObject->AddComponent<OutlineEffect>(Outline{kSelectedOutline, Vector2{9, -9}});
  outline->SetEnabled(false);
  SceneObject* iconObject = kit.Node(faceObject, "TileIcon", {0.5f, 1}, {236, 236}, {0, -34}, {0.5f, 1});
  Image* icon = iconObject->AddComponent<Image>();
  icon->preserveAspect = true;
  icon->SetRaycastTarget(false);

  // The shade takes presses, so a locked card answers none; the ad button sits above it.
  SceneObject* lock = kit.Stretched(tile, "LockSurface");
  kit.Panel(lock, kLockShade, {.cornerRadius = 48, .raycast = Raycast::On});
  kit.Picture(kit.Node(lock, "LockIcon", {0.5f, 1}, {140, 140}, {0, -82}, {0.5f, 1}), "collection/lock.svg");

  Button* ad = kit.PillButton(tile, "BtnCollectionAd" + number, {0.5f, 0}, {250, 92}, {0, 62}, palette::kBadge,
                              {japanese ? "ゲット" : "Get", "room/ad.svg"});

  auto* item = tile->AddComponent<CollectionItem>();
  item->Button = button;
  item->_iconImage = icon;
  item->outline = outline;
  item->_lockSurface = lock;
  item->AdButton = ad;
  return item;
}

CollectionPage* BuildPage(SceneKit& kit, SceneObject* panel, int pageIndex, int tileCount, bool japanese) {
  SceneObject* object = kit.Stretched(panel, "CollectionPage" + std::to_string(pageIndex + 1));
  auto* page = object->AddComponent<CollectionPage>();
  for (int i = 0; i < tileCount; ++i) {
    const int row = i / kColumns;
    const Vector2 centre{kColumnX[i % kColumns], kRowY[row]};
    page->_Items.push_back(BuildTile(kit, object, pageIndex * kTilesPerPage + i, centre, japanese));
  }
  if (tileCount < kTilesPerPage) {
    // In the first free row, so it never covers a tile.
    const int row = (tileCount + kColumns - 1) / kColumns;
    SceneObject* note = kit.Node(object, "ComingSoon", {0.5f, 0}, {880, 200}, {0, kRowY[row]});
    kit.Label(note, japanese ? "新しいペンをお楽しみに！" : "More pens coming soon!",
              {.size = 56, .color = palette::kInk, .weight = FontWeight::Regular});
    page->_comingSoonTxt = note;
  }
  return page;
}

CollectionPager* BuildPager(SceneKit& kit, SceneObject* panel, const std::vector<CollectionPage*>& pages) {
  auto* pager = panel->AddComponent<CollectionPager>();
  for (CollectionPage* page : pages) pager->_pages.push_back(&page->Owner());
  const Color dotOff = palette::kBarTrack;
  const float spacing = 56;
  const float firstX = -spacing * static_cast<float>(pages.size() - 1) / 2;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SceneObject* dot = kit.Node(panel, "PageDot" + std::to_string(i + 1), {0.5f, 0}, {30, 30},
                                {firstX + spacing * static_cast<float>(i), 255});
    pager->_dots.push_back(kit.Panel(dot, dotOff, {.cornerRadius = 15}));
  }
  pager->_dotOn = palette::kInk;
  pager->_dotOff = dotOff;
  pager->_prevBtn = kit.PillButton(panel, "BtnCollectionPagePrev", {0.5f, 0}, {150, 150}, {-330, 255},
                                   palette::kPaper, {.iconAsset = "collection/arrow_back.svg"});
  pager->_nextBtn = kit.PillButton(panel, "BtnCollectionPageNext", {0.5f, 0}, {150, 150}, {330, 255},
                                   palette::kPaper, {.iconAsset = "ui/arrow.svg"});
  return pager;
}

void AddStoredState(SceneKit& kit) {
  kit.engine.CreateObject("CollectionSkinSelected")->AddComponent<CollectionSkinSelected>();
  kit.engine.CreateObject("CollectionSkinUnlockedList")->AddComponent<CollectionSkinUnlockedList>();
}

}  // namespace

CollectionScene BuildCollectionScene(SceneKit& kit, SkinImageSetter* setter, Button* openBtn, bool japanese) {
  const int skinCount = setter ? static_cast<int>(setter->_skinSets.size()) : 0;
  // At least two pages, the last one with room for the note on skins to come.
  const int pageCount = std::max(2, skinCount / kTilesPerPage + 1);

  SceneObject* canvas = kit.Root("CollectionCanvas", CanvasKind::Overlay, SortOrder{kCollectionSortOrder});
  SceneObject* panel = kit.Stretched(canvas, "CollectionPanel");
  // The backdrop takes every press, so nothing on the stage screen below can be drawn on or tapped.
  kit.Panel(panel, palette::kBackground, {.raycast = Raycast::On});
  kit.Label(kit.Node(panel, "CollectionTitle", {0.5f, 1}, {640, 120}, {0, -140}),
            japanese ? "ペンコレクション" : "Pen Collection", {.size = 72, .wrap = TextWrap::SingleLine});
  Button* close = kit.PillButton(panel, "BtnCollectionClose", {1, 1}, {150, 150}, {-130, -140}, palette::kPaper,
                                 {.iconAsset = "room/close.svg"});

  std::vector<CollectionPage*> pages;
  int placed = 0;
  for (int p = 0; p < pageCount; ++p) {
    const int tiles = std::clamp(skinCount - placed, 0, kTilesPerPage);
    pages.push_back(BuildPage(kit, panel, p, tiles, japanese));
    placed += tiles;
  }
  BuildPager(kit, panel, pages);

  auto* genre = panel->AddComponent<CollectionGenre>();
  genre->SkinImageSetter = setter;
  for (CollectionPage* page : pages) genre->Pages.push_back(page);

  CollectionScene scene;
  scene.list = kit.engine.CreateObject("CollectionList")->AddComponent<CollectionList>();
  scene.list->openBtn = openBtn;
  scene.list->closeBtn = close;
  scene.list->collectionPanel = panel;
  // Esc closes the screen as its close button does.
  const Ref<CollectionList> list(scene.list);
  panel->AddComponent<ClosablePanel>()->SetCloseAction([list] {
    if (CollectionList* live = list.Get()) live->Close();
  });

  scene.manager = kit.engine.CreateObject("CollectionManager")->AddComponent<CollectionManager>();
  scene.manager->_skinImageSetter = setter;
  scene.manager->_collectionGenre = genre;
  AddStoredState(kit);
  panel->SetActive(false);
  return scene;
}

}  // namespace dm
