// A stage-list-like grid on a 540 × 960 screen: a 400-unit-wide, 800-unit-tall view whose content
// holds one template of 100 × 100 cells, four to a row; the test owns the items it is told of.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/ui/layout.h"
#include "stagelist/infinite_vertical_grid_scroll.h"
#include "stagelist/scroll_item_template.h"
#include "support/ui_fixture.h"

namespace dm::test {

class GridFixture : public UiFixture {
 protected:
  static constexpr float kViewHeight = 800;
  static constexpr float kCell = 100;

  struct Options {
    int maxCount = 100;
    float width = 400;
    float paddingBottom = 0;
  };

  InfiniteVerticalGridScroll* Build(Options options) {
    Canvas* canvas = MakeCanvas();
    view = MakeTarget(&canvas->Owner(), "View", {options.width, kViewHeight});
    view->SetActive(false);
    content = Create("Content", view);
    RectTransform& rect = content->Transform();
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {kCell, kCell};
    grid->padding.bottom = options.paddingBottom;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    SceneObject* item = Create("Item", content);
    item->Transform().Place({0, 1}, {kCell, kCell}, {0, 0});
    item->AddComponent<ScrollItemTemplate>()->SetBuilder([](SceneObject& o) {
      o.AddComponent<Graphic>();
      o.AddComponent<GridItem>();
    });
    scroll = view->AddComponent<InfiniteVerticalGridScroll>();
    scroll->content = &rect;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    scroll->MaxCount = options.maxCount;
    scroll->initOnAwake = true;
    scroll->OnCreatedNewItem.Add([this](int index, RectTransform* created) {
      createdIndices.push_back(index);
      created->Owner().GetComponent<GridItem>()->Index = index;
    });
    view->SetActive(true);
    return scroll;
  }

  float P() const { return content->Transform().AnchoredPosition().y; }
  void SetP(float p) { content->Transform().SetAnchoredPosition({0, p}); }
  // Scrolls the content by `dy` (positive: towards later rows) and runs one frame.
  void ScrollBy(float dy) {
    SetP(P() + dy);
    Step();
  }
  std::vector<int> Indices() const {
    std::vector<int> out;
    for (RectTransform* item : scroll->CurrentItems()) out.push_back(item->Owner().GetComponent<GridItem>()->Index);
    return out;
  }
  std::vector<int> ExpectedRange() const {
    std::vector<int> out;
    for (int i = scroll->startViewIndex; i < scroll->endViewIndex; ++i) out.push_back(i);
    return out;
  }
  // An item's centre along the scroll axis, measured from the view's top edge (up is positive).
  float PosOf(RectTransform& item) const { return item.LocalPosition().y + P(); }
  struct Place {
    Ref<SceneObject> item;
    float y;  // in the view's own frame
  };
  std::vector<Place> PlacesInView() const {
    std::vector<Place> out;
    for (RectTransform* item : scroll->CurrentItems()) out.push_back({&item->Owner(), PlaceInView(item->Owner())});
    return out;
  }
  float PlaceInView(SceneObject& item) const {
    return view->Transform().InverseTransformPoint(item.Transform().Position()).y;
  }

  SceneObject* view = nullptr;
  SceneObject* content = nullptr;
  GridLayoutGroup* grid = nullptr;
  InfiniteVerticalGridScroll* scroll = nullptr;
  std::vector<int> createdIndices;
};

}  // namespace dm::test
