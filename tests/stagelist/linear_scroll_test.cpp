// The endless vertical and horizontal lists: templates cycling both ways without end, the view
// always covered, and shifts at the start that nothing on screen sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/layout.h"
#include "stagelist/infinite_horizontal_scroll.h"
#include "stagelist/infinite_vertical_scroll.h"
#include "stagelist/scroll_item_template.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

enum class Axis { Vertical, Horizontal };

// Three templates of different lengths, so a shift by the wrong item's length shows.
struct TemplateSpec {
  const char* name;
  float length;
};
constexpr TemplateSpec kTemplates[] = {{"A", 100}, {"B", 150}, {"C", 120}};
constexpr float kSpacing = 10;
constexpr float kViewLength = 800;
constexpr float kViewDepth = 300;

class LinearScrollTest : public UiFixture {
 protected:
  InfiniteScroll* Build(Axis axis) {
    _axis = axis;
    const bool vertical = axis == Axis::Vertical;
    Canvas* canvas = MakeCanvas();
    view = MakeTarget(&canvas->Owner(), "View", vertical ? Vector2{kViewDepth, kViewLength} : Vector2{kViewLength, kViewDepth});
    view->SetActive(false);
    content = Create("Content", view);
    RectTransform& rect = content->Transform();
    if (vertical) {
      rect.SetAnchors({0, 1}, {1, 1});
      rect.SetPivot({0.5f, 1});
      content->AddComponent<VerticalLayoutGroup>()->spacing = kSpacing;
      content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    } else {
      rect.SetAnchors({0, 0}, {0, 1});
      rect.SetPivot({0, 0.5f});
      content->AddComponent<HorizontalLayoutGroup>()->spacing = kSpacing;
      content->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    }
    rect.SetSizeDelta({0, 0});
    rect.SetAnchoredPosition({0, 0});
    for (const TemplateSpec& spec : kTemplates) {
      SceneObject* item = Create(spec.name, content);
      item->Transform().Place({0, 1}, vertical ? Vector2{kViewDepth, spec.length} : Vector2{spec.length, kViewDepth}, {0, 0});
      const float length = spec.length;
      item->AddComponent<ScrollItemTemplate>()->SetBuilder([vertical, length](SceneObject& o) {
        o.AddComponent<Graphic>();
        auto* element = o.AddComponent<LayoutElement>();
        (vertical ? element->minHeight : element->minWidth) = length;
      });
    }
    if (vertical) {
      scroll = view->AddComponent<InfiniteVerticalScroll>();
      scroll->horizontal = false;
    } else {
      scroll = view->AddComponent<InfiniteHorizontalScroll>();
      scroll->vertical = false;
    }
    scroll->content = &rect;
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    scroll->initOnAwake = true;
    view->SetActive(true);
    Step();
    return scroll;
  }
  bool Vertical() const { return _axis == Axis::Vertical; }
  // Moves the content `d` units on towards later items and runs one frame.
  void Forward(float d) {
    RectTransform& rect = content->Transform();
    rect.SetAnchoredPosition(rect.AnchoredPosition() + (Vertical() ? Vector2{0, d} : Vector2{-d, 0}));
    Step();
  }
  // Along the axis in the view's frame, increasing towards later items.
  float Along(Vector3 world) const {
    const Vector3 local = view->Transform().InverseTransformPoint(world);
    return Vertical() ? -local.y : local.x;
  }
  std::string Names() const {
    std::string out;
    for (RectTransform* item : scroll->CurrentItems()) out += item->Owner().Name();
    return out;
  }
  // The items' joint extent along the axis, from the start of the first to the end of the last.
  std::pair<float, float> Extent() const {
    float lo = 1e9f, hi = -1e9f;
    for (RectTransform* item : scroll->CurrentItems()) {
      Vector3 corners[4];
      item->GetWorldCorners(corners);
      for (const Vector3& c : corners) {
        lo = std::min(lo, Along(c));
        hi = std::max(hi, Along(c));
      }
    }
    return {lo, hi};
  }
  std::pair<float, float> ViewExtent() const {
    Vector3 corners[4];
    view->Transform().GetWorldCorners(corners);
    float lo = 1e9f, hi = -1e9f;
    for (const Vector3& c : corners) {
      lo = std::min(lo, Along(c));
      hi = std::max(hi, Along(c));
    }
    return {lo, hi};
  }

  SceneObject* view = nullptr;
  SceneObject* content = nullptr;
  InfiniteScroll* scroll = nullptr;
  Axis _axis = Axis::Vertical;
};

const char* AxisName(Axis axis) { return axis == Axis::Vertical ? "vertical" : "horizontal"; }

// Templates are taken in reverse sibling order, so consecutive items read C, B, A, C, ….
bool Cycles(const std::string& names) {
  for (size_t i = 1; i < names.size(); ++i) {
    const char expected = names[i - 1] == 'A' ? 'C' : static_cast<char>(names[i - 1] - 1);
    if (names[i] != expected) return false;
  }
  return true;
}

TEST_F(LinearScrollTest, TemplatesCycleBothWaysWithoutEndAndTheViewStaysCovered) {
  for (const Axis axis : {Axis::Vertical, Axis::Horizontal}) {
    SCOPED_TRACE(AxisName(axis));
    Build(axis);
    EXPECT_EQ(Names().substr(0, 3), "CBA");
    // Far on, then back past where the list began: it never runs out either way.
    for (const auto& [d, frames] : {std::pair{33.0f, 900}, std::pair{-33.0f, 1800}}) {
      for (int frame = 0; frame < frames; ++frame) {
        Forward(d);
        ASSERT_TRUE(Cycles(Names())) << Names() << " frame " << frame;
        ASSERT_FALSE(scroll->CurrentItems().empty());
      }
      RunFor(1);
      const auto [lo, hi] = Extent();
      const auto [viewLo, viewHi] = ViewExtent();
      EXPECT_LE(lo, viewLo + 0.01f);
      EXPECT_GE(hi, viewHi - 0.01f);
      // One view length of slack at the start and one item past the end, at most.
      EXPECT_GE(lo, viewLo - (kViewLength + 160) - 0.01f);
      EXPECT_LE(hi, viewHi + 2 * 160 + 0.01f);
    }
    Destroy(view->Parent());
    Step();
  }
}

TEST_F(LinearScrollTest, ShiftsAtTheStartMoveNothingOnScreen) {
  for (const Axis axis : {Axis::Vertical, Axis::Horizontal}) {
    SCOPED_TRACE(AxisName(axis));
    Build(axis);
    int shifts = 0;
    for (const float d : {41.0f, -41.0f}) {
      for (int frame = 0; frame < 300; ++frame) {
        std::vector<std::pair<Ref<SceneObject>, float>> before;
        for (RectTransform* item : scroll->CurrentItems()) before.push_back({&item->Owner(), Along(item->Position())});
        const std::string names = Names();
        Forward(d);
        if (Names().front() != names.front()) ++shifts;
        for (const auto& [ref, place] : before) {
          if (SceneObject* item = ref.Get()) {
            ASSERT_NEAR(Along(item->Transform().Position()), place - d, 0.01f) << "frame " << frame;
          }
        }
      }
    }
    EXPECT_GT(shifts, 0);
    Destroy(view->Parent());
    Step();
  }
}

}  // namespace
}  // namespace dm::test
