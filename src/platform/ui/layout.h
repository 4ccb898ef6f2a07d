// Automatic layout: vertical, horizontal and grid groups, per-child size hints, and size fitters.
//
// Layout runs at the layout/render step (UIRenderer) for every enabled group, parents first, and on
// demand through LayoutRebuilder::ForceRebuildLayoutImmediate (a scroll view does so before it
// measures its content). A group places its active children that do not ignore layout: their
// anchors become the group's upper-left corner and their anchored positions and sizes are set.
// Values are only written when they change, so an unchanged layout costs no transform updates.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/text_cache.h"

namespace dm {

class Engine;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Horizontal() const { return left + right; }
  float Vertical() const { return top + bottom; }
};

// Where a block of children sits inside the group's rectangle: the same nine anchors as text.
using ChildAlignment = TextAnchor;

// Size hints of one child. Negative values mean "not set".
class LayoutElement : public Component {
 public:
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  bool ignoreLayout = false;
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  ChildAlignment childAlignment = ChildAlignment::UpperLeft;

  // The size the group wants for its children (padding included), from their hints.
  virtual Vector2 PreferredSize() = 0;
  // Places the children inside the group's current rectangle.
  virtual void SetChildLayout() = 0;

  // Subclasses that override these call them too (they register the group for the layout pass).
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Active children that take part in layout, in sibling order.
  void CollectChildren(std::vector<RectTransform*>& out) const;
  // Sets anchors to the upper-left corner and places the child's rectangle with its upper-left
  // corner at (x, y) below/right of the group's upper-left corner.
  static void PlaceChild(RectTransform& child, float x, float y, Vector2 size);
  Vector2 AlignmentFactors() const;  // 0, 0.5 or 1 along x (left → right) and y (top → bottom)
  mutable std::vector<RectTransform*> _children;
  std::vector<float> _sizes;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // Size children from their hints (preferred, else min, else their current size).
  bool childControlWidth = false;
  bool childControlHeight = false;
  // Controlled children also share out the space left over (along the axis) or fill it (across).
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;

  Vector2 PreferredSize() override;
  void SetChildLayout() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

 private:
  bool _vertical;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  // Flexible fits as many columns as the group's width allows.
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Columns and rows for `count` children at the current width.
  int ColumnCount(int count) const;
  int RowCount(int count) const;

  Vector2 PreferredSize() override;
  void SetChildLayout() override;
};

// Resizes its own rectangle to the preferred size of its layout group (e.g. scroll content).
class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Fit();
  void OnEnable() override;
  void OnDisable() override;
};

struct LayoutRebuilder {
  // Preferred size of any rectangle: its LayoutElement, else its layout group, else its text,
  // else its current size.
  static Vector2 PreferredSizeOf(RectTransform& rect);
  static Vector2 MinSizeOf(RectTransform& rect);
  // Every enabled group and fitter of the engine, parents before children.
  static void RebuildAll(Engine& engine);
  // The groups and fitters at and below `root`.
  static void ForceRebuildLayoutImmediate(RectTransform& root);
};

}  // namespace dm
