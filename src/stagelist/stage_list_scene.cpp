// The stage list's objects: a backdrop with a title and a close button, and a masked grid view
// whose one template is a rounded "Day N" card with a lock mark.
#include "stagelist/stage_list_scene.h"

#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "stagelist/grid_item.h"
#include "stagelist/infinite_vertical_grid_scroll.h"
#include "stagelist/scroll_item_template.h"
#include "stagelist/stage_list_manager.h"

namespace dm {
namespace {

// Above the HUD (10), a turning page (20) and the room (30); below the collection (35).
constexpr int kStageListSortOrder = 31;
constexpr Vector2 kCellSize{290, 200};
constexpr Vector2 kCellSpacing{35, 40};
constexpr float kViewWidth = 3 * 290 + 2 * 35;  // three columns
constexpr float kViewTop = 300;
constexpr float kViewBottom = 170;  // clear of the banner strip

const Color kLockedFace = Color::FromHex(0xF1E4DE);

// One "Day N" card: the shadow, the face (the button's target), the title and the lock mark.
void BuildDayCard(SceneKit& kit, SceneObject& item) {
  kit.Panel(kit.Node(&item, "Shadow", {0.5f, 0.5f}, kCellSize, {0, -8}), palette::kShadow, {.cornerRadius = 40});
  Image* face = kit.Panel(kit.Stretched(&item, "Face"), palette::kPaper, {.cornerRadius = 40, .raycast = Raycast::On});
  auto* button = item.AddComponent<GridItem>();
  button->SetTargetGraphic(face);
  button->disabledColor = kLockedFace;
  SceneObject* title = kit.Node(&item, "Title", {0.5f, 0.5f}, {kCellSize.x - 40, 90}, {0, 0});
  button->_title = kit.Label(title, "Day", {.size = 54, .wrap = TextWrap::SingleLine, .minSize = 30});
  SceneObject* lock = kit.Node(&item, "Lock", {1, 1}, {64, 64}, {-38, -36});
  kit.Picture(lock, "ui/lock.svg");
  lock->SetActive(false);
  button->_lock = lock;
  // Cleared levels look like open ones; the check mark is kept hidden.
  SceneObject* check = kit.Node(&item, "Check", {0, 1}, {56, 56}, {38, -36});
  kit.Picture(check, "ui/check.svg");
  check->SetActive(false);
  button->_check = check;
}

InfiniteVerticalGridScroll* BuildGrid(SceneKit& kit, SceneObject* canvas) {
  SceneObject* view = kit.Node(canvas, "StageListView", {0.5f, 0}, {kViewWidth, 10}, {0, 0});
  // Full height between the title and the bottom edge, whatever the screen's aspect.
  view->Transform().SetAnchors({0.5f, 0}, {0.5f, 1});
  view->Transform().SetSizeDelta({kViewWidth, -(kViewTop + kViewBottom)});
  view->Transform().SetAnchoredPosition({0, (kViewBottom - kViewTop) / 2});
  // The view takes presses in its gaps too, so a drag can start anywhere in it.
  kit.Panel(view, Color{1, 1, 1, 0}, {.raycast = Raycast::On});
  view->AddComponent<Mask>()->SetShowMaskGraphic(false);

  SceneObject* content = kit.engine.CreateObject("Content", view);
  RectTransform& rect = content->Transform();
  rect.SetAnchors({0, 1}, {1, 1});
  rect.SetPivot({0.5f, 1});
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
  auto* grid = content->AddComponent<GridLayoutGroup>();
  grid->cellSize = kCellSize;
  grid->spacing = kCellSpacing;
  grid->padding.top = 20;
  grid->padding.bottom = 20;
  grid->childAlignment = ChildAlignment::UpperCenter;
  auto* fitter = content->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

  // The template: a placeholder the grid copies through its builder.
  SceneObject* dayTemplate = kit.Node(content, "StageItem", {0, 1}, kCellSize, {0, 0});
  SceneKit builderKit = kit;
  dayTemplate->AddComponent<ScrollItemTemplate>()->SetBuilder(
      [builderKit](SceneObject& item) mutable { BuildDayCard(builderKit, item); });

  auto* scroll = view->AddComponent<InfiniteVerticalGridScroll>();
  scroll->content = &rect;
  scroll->horizontal = false;
  scroll->vertical = true;
  scroll->initOnAwake = true;
  return scroll;
}

}  // namespace

StageListManager* BuildStageListScene(SceneKit& kit, SceneObject* hud, bool japanese) {
  auto* manager = kit.engine.CreateObject("StageListManager")->AddComponent<StageListManager>();
  // Left, level with the settings gear on the right.
  manager->_stageListOpenBtn = kit.PillButton(hud, "BtnStageListOpen", {0, 0}, {130, 130}, {110, 390},
                                              palette::kPaper, {.iconAsset = "stagelist/days.svg"});

  SceneObject* canvas = kit.Root("StageListCanvas", CanvasKind::Overlay, SortOrder{kStageListSortOrder});
  SceneObject* bg = kit.Stretched(canvas, "StageListBg");
  // The backdrop takes every press, so nothing on the stage screen below can be drawn on or tapped.
  kit.Panel(bg, palette::kBackground, {.raycast = Raycast::On});
  kit.Label(kit.Node(bg, "StageListTitle", {0.5f, 1}, {600, 120}, {0, -140}), japanese ? "ステージ" : "Days",
            {.size = 72, .wrap = TextWrap::SingleLine});
  manager->_stageListCloseBtn = kit.PillButton(bg, "BtnStageListClose", {1, 1}, {150, 150}, {-130, -140},
                                               palette::kPaper, {.iconAsset = "stagelist/close.svg"});
  const Ref<StageListManager> shown(manager);
  bg->AddComponent<ClosablePanel>()->SetCloseAction([shown] {
    if (StageListManager* live = shown.Get()) live->SetActive(false);
  });
  bg->SetActive(false);
  manager->_stageBg = bg;

  InfiniteVerticalGridScroll* grid = BuildGrid(kit, canvas);
  grid->Owner().SetActive(false);
  manager->_stageList = grid;
  return manager;
}

}  // namespace dm
