// The room screen's content: a 1000 x 1000 room with eight items, two decorations that come and go
// with the room level, three characters on two spots, the buy button and the coin pill.
#include "room/room_scene.h"

#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "room/room_manager.h"
#include "scenes/scene_kit.h"

namespace dm {
namespace {

// Above the HUD (10) and a turning page (20), below the pen-skin popup (40).
constexpr int kRoomSortOrder = 30;
constexpr float kRoomSize = 1000;
constexpr float kRoomCenterY = 1010;  // from the bottom of the reference layout

struct RoomPiece {
  const char* name;
  const char* asset;
  TopLeftBox box;  // in room units, from the room's top-left corner
  Vector2 cracker;  // where the effect bursts, from the piece's top-left corner
};

// Purchase order: the k-th costs 100 x k.
const RoomPiece kItems[] = {
    {"RoomItem1Rug", "room/01_rug.svg", {220, 790, 560, 170}, {280, 60}},
    {"RoomItem2Sofa", "room/02_sofa.svg", {40, 480, 400, 260}, {200, 60}},
    {"RoomItem3Plant", "room/03_plant.svg", {860, 480, 130, 270}, {65, 60}},
    {"RoomItem4Lamp", "room/04_lamp.svg", {460, 430, 100, 310}, {50, 40}},
    {"RoomItem5Bookshelf", "room/05_bookshelf.svg", {655, 385, 190, 365}, {95, 80}},
    {"RoomItem6Picture", "room/06_picture.svg", {110, 170, 230, 170}, {115, 60}},
    {"RoomItem7Table", "room/07_table.svg", {520, 770, 190, 140}, {95, 40}},
    {"RoomItem8Clock", "room/08_clock.svg", {680, 150, 130, 130}, {65, 40}},
};

struct Decoration {
  RoomPiece piece;
  int startLevel;
  int endLevel;
};

// Moving boxes until the shelf arrives; bunting once the room is nearly full.
const Decoration kDecorations[] = {
    {{"MovingBoxes", "room/boxes.svg", {600, 570, 280, 190}, {}}, 0, 4},
    {{"Bunting", "room/bunting.svg", {40, 24, 920, 110}, {}}, 6, -1},
};

const char* const kCharacterAssets[][2] = {{"Cat", "room/cat.svg"}, {"Dog", "room/dog.svg"}, {"Bunny", "room/bunny.svg"}};

SceneObject* Piece(SceneKit& kit, SceneObject* room, const RoomPiece& piece) {
  SceneObject* object = kit.Box(room, piece.name, piece.box);
  kit.Picture(object, piece.asset);
  return object;
}

Button* BuildOpenButton(SceneKit& kit, SceneObject* hud, SceneObject*& badge) {
  // Bottom-right, level with Next and the collection button.
  Button* open = kit.PillButton(hud, "BtnRoomOpen", {1, 0}, {180, 170}, {-140, 230}, palette::kPaper,
                                {.iconAsset = "room/house.svg"});
  badge = kit.Node(&open->Owner(), "RoomBadge", {1, 1}, {60, 60}, {-12, -12});
  kit.Panel(badge, palette::kBadge, {.cornerRadius = 30});
  kit.Label(kit.Stretched(badge, "Mark"), "!", {.size = 40, .color = palette::kPaper});
  badge->SetActive(false);
  open->Owner().SetActive(false);
  return open;
}

SceneObject* BuildCoinPill(SceneKit& kit, SceneObject* panel, Text*& label) {
  SceneObject* pill = kit.Node(panel, "RoomCoin", {0, 1}, {270, 112}, {175, -140});
  kit.Panel(kit.Node(pill, "Shadow", {0.5f, 0.5f}, {270, 112}, {0, -8}), palette::kShadow, {.cornerRadius = 56});
  kit.Panel(kit.Stretched(pill, "Face"), palette::kPaper, {.cornerRadius = 56});
  kit.Picture(kit.Node(pill, "CoinIcon", {0, 0.5f}, {80, 80}, {62, 0}), "ui/diamond.svg");
  label = kit.Label(kit.Node(pill, "RoomTotalCoin", {0, 0.5f}, {150, 90}, {180, 0}), "0",
                    {.size = 54, .wrap = TextWrap::SingleLine, .minSize = 24});
  return pill;
}

void BuildBuyButton(SceneKit& kit, SceneObject* panel, RoomManager& room) {
  const Vector2 size{560, 170};
  Button* buy = kit.PillButton(panel, "BtnBuy", {0.5f, 0}, size, {0, 250}, palette::kNext, {});
  SceneObject* object = &buy->Owner();
  const float iconX = -size.x / 2 + size.y * 0.6f;
  room._coinImage = kit.Picture(kit.Node(object, "CoinIcon", {0.5f, 0.5f}, {96, 96}, {iconX, 0}), "ui/diamond.svg");
  room._rewardImage = kit.Picture(kit.Node(object, "RewardIcon", {0.5f, 0.5f}, {104, 104}, {iconX, 0}), "room/ad.svg");
  room._rewardImage->Owner().SetActive(false);
  room._needCoinText = kit.Label(kit.Node(object, "NeedCoin", {0.5f, 0.5f}, {size.x - size.y * 1.2f, size.y}, {50, 0}),
                                 "100", {.size = 72, .color = palette::kPaper, .wrap = TextWrap::SingleLine});

  // A slow breath while the button can be pressed; at rest on its first frame when it cannot.
  auto* animator = object->AddComponent<Animator>();
  AnimatorState normal(RoomManager::NORMAL_STATE, 1.4f);
  normal.tracks.push_back({"", AnimatedProperty::LocalScale, {{0, 1}, {0.7f, 1.06f}, {1.4f, 1}}});
  animator->AddState(normal);
  room._buyBtn = buy;
  room._buyBtnAnim = animator;
}

// The room's picture layer: items, decorations, character spots and the new-item effect, laid over
// the room card of the panel.
void BuildItemsLayer(SceneKit& kit, SceneObject* layer, RoomManager& room, unsigned seed) {
  SceneObject* space = kit.Node(layer, "Room", {0.5f, 0}, {kRoomSize, kRoomSize}, {0, kRoomCenterY});
  for (const Decoration& d : kDecorations) {
    room._visibles.push_back({d.startLevel, d.endLevel, Piece(kit, space, d.piece)});
  }
  for (const RoomPiece& piece : kItems) {
    SceneObject* item = Piece(kit, space, piece);
    kit.Box(item, RoomManager::CRACKER_POS, {piece.cracker.x - 5, piece.cracker.y - 5, 10, 10});
    room._roomItems.push_back(item->GetComponent<Image>());
    item->SetActive(false);
  }

  // Templates sit active under a hidden holder, so their copies come out shown.
  SceneObject* templates = kit.Stretched(layer, "CharacterTemplates");
  std::vector<Ref<SceneObject>> all;
  for (const auto& [name, asset] : kCharacterAssets) {
    SceneObject* character = kit.Node(templates, name, {0.5f, 0.5f}, {170, 170}, {0, 0}, {0.5f, 0});
    kit.Picture(character, asset);
    all.push_back(character);
  }
  templates->SetActive(false);
  SceneObject* floor = kit.Box(space, "CharacterSpotFloor", {120, 900, 10, 10});
  SceneObject* sofa = kit.Box(space, "CharacterSpotSofa", {330, 700, 10, 10});
  room.roomCharacterPositionList.push_back({&floor->Transform(), all});
  room.roomCharacterPositionList.push_back({&sofa->Transform(), {all[0], all[2]}});

  room._newItemEff = kit.Confetti(kit.Node(space, "NewItemEffect", {0, 1}, {10, 10}, {500, -500}), seed);
}

}  // namespace

RoomManager* BuildRoomScene(SceneKit& kit, SceneObject* hud, unsigned seed, bool japanese) {
  auto* room = kit.engine.CreateObject("RoomManager")->AddComponent<RoomManager>();
  room->seed = seed;
  SceneObject* badge = nullptr;
  room->_roomOpenBtn = BuildOpenButton(kit, hud, badge);
  room->_badge = badge;

  SceneObject* canvas = kit.Root("RoomCanvas", CanvasKind::Overlay, SortOrder{kRoomSortOrder});
  SceneObject* panel = kit.Stretched(canvas, "RoomPanel");
  // The backdrop takes every press, so nothing on the stage screen below can be drawn on or tapped.
  kit.Panel(panel, palette::kBackground, {.raycast = Raycast::On});
  kit.Label(kit.Node(panel, "RoomTitle", {0.5f, 1}, {440, 120}, {0, -140}), japanese ? "マイルーム" : "My Room",
            {.size = 72, .wrap = TextWrap::SingleLine});
  Text* total = nullptr;
  BuildCoinPill(kit, panel, total);
  room->_roomTotalCoin = total;
  room->_roomCloseBtn = kit.PillButton(panel, "BtnRoomClose", {1, 1}, {150, 150}, {-130, -140}, palette::kPaper,
                                       {.iconAsset = "room/close.svg"});
  kit.Panel(kit.Node(panel, "RoomShadow", {0.5f, 0}, {kRoomSize + 24, kRoomSize + 24}, {0, kRoomCenterY - 14}),
            palette::kShadow, {.cornerRadius = 44});
  kit.Picture(kit.Node(panel, "RoomBackground", {0.5f, 0}, {kRoomSize, kRoomSize}, {0, kRoomCenterY}),
              "room/room.svg");
  BuildBuyButton(kit, panel, *room);
  // Esc closes the room as its close button does.
  Ref<RoomManager> manager(room);
  panel->AddComponent<ClosablePanel>()->SetCloseAction([manager] {
    if (RoomManager* live = manager.Get()) live->Close();
  });
  panel->SetActive(false);
  room->_roomPanel = panel;

  SceneObject* items = kit.Stretched(canvas, "RoomItemsPanel");
  BuildItemsLayer(kit, items, *room, seed);
  items->SetActive(false);
  room->_roomItemsPanel = items;
  return room;
}

}  // namespace dm
