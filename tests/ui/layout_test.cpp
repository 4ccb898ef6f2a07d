// Layout groups: grid cell positions, vertical and horizontal stacks, size hints and fitters.
#include <gtest/gtest.h>

#include "platform/ui/layout.h"
#include "platform/ui/text.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Puts children into one 500 × 400 panel, runs a frame so the layout groups can place them, and
// compares corners and sizes with values worked out by hand. Corner measures from the panel's
// upper-left corner with y pointing down, the direction in which rows and stacks fill. The camera
// canvas makes world units equal reference pixels, so the expected numbers do not depend on the
// screen size. Layout settings and children must be in place before the Step whose result is
// checked.
class LayoutTest : public UiFixture {
 protected:
  void SetUp() override {
    canvas = MakeCanvas("Canvas", RenderMode::Camera);
    panel = Create("Panel", &canvas->Owner());
    // A 500 × 400 panel whose upper-left corner is at world (100, 900).
    panel->Transform().Place({0, 0}, {500, 400}, {100, 500}, {0, 0});
  }
  // Upper-left corner of a child relative to the panel's upper-left corner (x right, y down).
  Vector2 Corner(SceneObject* child) {
    Vector3 c[4];
    child->Transform().GetWorldCorners(c);
    // c[1] is the upper-left corner. The constants 100 and 900 repeat the panel's placement in
    // SetUp, 900 being 500 + 400, and must change with it.
    return {c[1].x - 100, 900 - c[1].y};
  }
  SceneObject* AddChild(const char* name, Vector2 size) {
    SceneObject* c = Create(name, panel);
    c->Transform().SetSizeDelta(size);
    return c;
  }

  Canvas* canvas = nullptr;
  SceneObject* panel = nullptr;
};

TEST_F(LayoutTest, GridFillsRowsLeftToRightWithSpacingAndPadding) {
  auto* grid = panel->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 80};
  grid->spacing = {20, 10};
  grid->padding = {10, 10, 5, 5};
  // The 1 × 1 size is a throwaway, so the size check below proves that the grid sets the cell
  // size.
  for (int i = 0; i < 7; ++i) AddChild("Cell", {1, 1});
  Step();
  // (500 − 20 padding + 20 spacing) / 120 → 4 columns.
  EXPECT_EQ(grid->ColumnCount(7), 4);
  EXPECT_EQ(grid->RowCount(7), 2);
  // Columns advance by 100 + 20 from the left padding of 10, rows by 80 + 10 from the top padding
  // of 5; the fifth cell wraps to (10, 95).
  const Vector2 expected[] = {{10, 5}, {130, 5}, {250, 5}, {370, 5}, {10, 95}, {130, 95}, {250, 95}};
  for (int i = 0; i < 7; ++i) {
    const Vector2 c = Corner(panel->Child(i));
    EXPECT_NEAR(c.x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(c.y, expected[i].y, 1e-3) << i;
    EXPECT_EQ(panel->Child(i)->Transform().Size(), (Vector2{100, 80}));
  }
  EXPECT_NEAR(grid->PreferredSize().y, 5 + 80 + 10 + 80 + 5, 1e-3);
}

TEST_F(LayoutTest, GridAlignmentFixedColumnsAndInactiveChildren) {
  auto* grid = panel->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 100};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // Five 100-wide cells would fit in the panel, so a block of two columns shows that the
  // constraint wins over the available width.
  grid->constraintCount = 2;
  grid->childAlignment = ChildAlignment::MiddleCenter;
  AddChild("A", {1, 1});
  // An inactive child takes up no cell: B moves up beside A, and C opens the second row.
  AddChild("Hidden", {1, 1})->SetActive(false);
  AddChild("B", {1, 1});
  AddChild("C", {1, 1});
  Step();
  // Two columns of 200 × 200 centred in 500 × 400: block starts at (150, 100).
  EXPECT_EQ(Corner(panel->Find("A")), (Vector2{150, 100}));
  EXPECT_EQ(Corner(panel->Find("B")), (Vector2{250, 100}));
  EXPECT_EQ(Corner(panel->Find("C")), (Vector2{150, 200}));
}

TEST_F(LayoutTest, VerticalStackUsesHintsSpacingAndAlignment) {
  auto* v = panel->AddComponent<VerticalLayoutGroup>();
  v->spacing = 10;
  v->padding = {20, 20, 30, 0};
  v->childControlHeight = true;
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  SceneObject* a = AddChild("A", {50, 50});
  a->AddComponent<LayoutElement>()->preferredHeight = 60;
  SceneObject* b = AddChild("B", {50, 50});
  // With no preferred height given, the minimum serves as the height: B shrinks from 50 to 40.
  b->AddComponent<LayoutElement>()->minHeight = 40;
  SceneObject* skipped = AddChild("Free", {50, 50});
  // An ignored child keeps its own size and adds neither height nor spacing to the preferred size
  // checked below.
  skipped->AddComponent<LayoutElement>()->ignoreLayout = true;
  Step();
  EXPECT_EQ(Corner(a), (Vector2{20, 30}));
  // The width is the panel less its side padding, 500 − 20 − 20 = 460; the height is the 60 from
  // the hint, not the original 50.
  EXPECT_EQ(a->Transform().Size(), (Vector2{460, 60}));
  // 30 top padding + 60 for A + 10 spacing = 100.
  EXPECT_EQ(Corner(b), (Vector2{20, 100}));
  EXPECT_EQ(b->Transform().Size(), (Vector2{460, 40}));
  EXPECT_EQ(skipped->Transform().Size(), (Vector2{50, 50}));
  // Without a width hint a child's preferred width is its current (expanded) width.
  EXPECT_EQ(v->PreferredSize(), (Vector2{460 + 40, 30 + 60 + 10 + 40}));
}

TEST_F(LayoutTest, HorizontalStackCentredKeepsChildSizesWhenNotControlling) {
  auto* h = panel->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childAlignment = ChildAlignment::MiddleCenter;
  SceneObject* a = AddChild("A", {100, 50});
  SceneObject* b = AddChild("B", {60, 100});
  Step();
  // Total 180 wide, centred in 500 → starts at 160; each child centred vertically.
  EXPECT_EQ(Corner(a), (Vector2{160, 175}));
  // x is 160 + 100 + 20 = 280; y is (400 − 100) / 2 = 150, where the lower A gets (400 − 50) / 2 =
  // 175.
  EXPECT_EQ(Corner(b), (Vector2{280, 150}));
  EXPECT_EQ(b->Transform().Size(), (Vector2{60, 100}));
}

TEST_F(LayoutTest, ContentSizeFitterGrowsWithItsChildren) {
  auto* v = panel->AddComponent<VerticalLayoutGroup>();
  v->spacing = 5;
  auto* fit = panel->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i) AddChild("Row", {500, 100});
  Step();
  // 3 × 100 + 2 gaps × 5 = 310; the fourth row below brings it to 4 × 100 + 3 × 5 = 415.
  EXPECT_NEAR(panel->Transform().Size().y, 310, 1e-3);
  AddChild("Row", {500, 100});
  Step();
  EXPECT_NEAR(panel->Transform().Size().y, 415, 1e-3);
  // Only the vertical fit is set, so the width stays as placed.
  EXPECT_NEAR(panel->Transform().Size().x, 500, 1e-3);
}

TEST_F(LayoutTest, ALabelPrefersTheSizeOfItsText) {
  auto* h = panel->AddComponent<HorizontalLayoutGroup>();
  h->childControlWidth = true;
  SceneObject* shortLabel = AddChild("Short", {10, 50});
  // Without wrapping, the text's preferred width is that of its single line.
  shortLabel->AddComponent<Text>("Hi", 40)->wrap = false;
  SceneObject* longLabel = AddChild("Long", {10, 50});
  longLabel->AddComponent<Text>("Hello there", 40)->wrap = false;
  Step();
  const float a = shortLabel->Transform().Size().x;
  const float b = longLabel->Transform().Size().x;
  // Anything above the initial width of 10 shows that the text set the size; the bounds are loose
  // so as not to depend on exact glyph widths.
  EXPECT_GT(a, 20);
  EXPECT_GT(b, a * 2);
}

TEST_F(LayoutTest, AnUnchangedLayoutWritesNothing) {
  auto* grid = panel->AddComponent<GridLayoutGroup>();
  for (int i = 0; i < 5; ++i) AddChild("Cell", {1, 1});
  Step();
  // Taken after the first Step, which does the real placing; the second Step finds nothing to
  // change and must leave the counter as it is.
  const auto epoch = RectTransform::Epoch();
  Step();
  EXPECT_EQ(RectTransform::Epoch(), epoch);
  (void)grid;
}

}  // namespace
}  // namespace dm::test
