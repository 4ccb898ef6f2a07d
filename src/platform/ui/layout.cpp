// Layout group arithmetic and the per-frame layout pass.
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_registry.h"

namespace dm {
namespace {

// Works out the places and sizes of children in layout groups and the sizes of fitted objects. A
// pass gathers the active fitters and groups, sorts them parents first and runs each once, so an
// inner group works with the size its parent has just given it. Sizes are asked for through
// LayoutRebuilder::PreferredSizeOf, which goes down into nested groups, so measuring runs
// bottom-up and placing top-down. Positions are counted from the group's upper-left corner with y
// downwards until PlaceChild converts them.
void SetAnchoredIfChanged(RectTransform& t, Vector2 v) {
  if (t.AnchoredPosition() != v) t.SetAnchoredPosition(v);
}
void SetSizeIfChanged(RectTransform& t, Vector2 v) {
  if (t.SizeDelta() != v) t.SetSizeDelta(v);
}

int Depth(const SceneObject* o) {
  int d = 0;
  for (const SceneObject* p = o->Parent(); p; p = p->Parent()) ++d;
  return d;
}

float Axis(Vector2 v, bool vertical) { return vertical ? v.y : v.x; }

}  // namespace

// ---- LayoutGroup -------------------------------------------------------------------------------

void LayoutGroup::OnEnable() { UiRegistry<LayoutGroup>::Add(this); }
void LayoutGroup::OnDisable() { UiRegistry<LayoutGroup>::Remove(this); }

// Tests ActiveSelf, not the whole chain of parents, so a group can be measured while an ancestor
// is inactive. Children with ignoreLayout are left out of both measuring and placing and keep
// their own position.
void LayoutGroup::CollectChildren(std::vector<RectTransform*>& out) const {
  out.clear();
  for (const auto& child : Owner().Children()) {
    if (!child->IsAlive() || !child->ActiveSelf()) continue;
    if (const auto* e = child->GetComponent<LayoutElement>(); e && e->Enabled() && e->ignoreLayout) continue;
    out.push_back(&child->Transform());
  }
}

// Takes the child's upper-left corner, y downwards. Both anchors go to the parent's upper-left
// corner first, because the size delta equals the size only when the anchors coincide. The pivot
// then shifts the position: corner (10, 20), size 100 by 40 and a centred pivot give (60, -40).
void LayoutGroup::PlaceChild(RectTransform& child, float x, float y, Vector2 size) {
  if (child.AnchorMin() != Vector2{0, 1} || child.AnchorMax() != Vector2{0, 1}) child.SetAnchors({0, 1}, {0, 1});
  SetSizeIfChanged(child, size);
  const Vector2 pivot = child.Pivot();
  SetAnchoredIfChanged(child, {x + size.x * pivot.x, -(y + size.y * (1 - pivot.y))});
}

Vector2 LayoutGroup::AlignmentFactors() const {
  // Reads the enum as a cell of a 3 by 3 grid, row by row, so the order of its values matters.
  // Value 5 gives (1, 0.5): right edge, middle height.
  const int a = static_cast<int>(childAlignment);
  return {static_cast<float>(a % 3) * 0.5f, static_cast<float>(a / 3) * 0.5f};
}

// ---- vertical / horizontal ---------------------------------------------------------------------

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() {
  // The buffer belongs to this group, so the nested groups measured in the loop, which fill their
  // own, do not disturb it.
  CollectChildren(_children);
  const bool v = _vertical;
  float along = 0, across = 0;
  for (RectTransform* c : _children) {
    const Vector2 pref = LayoutRebuilder::PreferredSizeOf(*c);
    const Vector2 cur = c->Size();
    // Along an axis the group does not control, the child keeps its size, so its current size is
    // counted instead of the preferred one.
    const float a = (v ? childControlHeight : childControlWidth) ? Axis(pref, v) : Axis(cur, v);
    const float x = (v ? childControlWidth : childControlHeight) ? Axis(pref, !v) : Axis(cur, !v);
    along += a;
    across = std::max(across, x);
  }
  // Guarded because the size is unsigned: for an empty group, size() - 1 would wrap to a huge
  // number.
  if (!_children.empty()) along += spacing * static_cast<float>(_children.size() - 1);
  return v ? Vector2{across + padding.Horizontal(), along + padding.Vertical()}
           : Vector2{along + padding.Horizontal(), across + padding.Vertical()};
}

void HorizontalOrVerticalLayoutGroup::SetChildLayout() {
  CollectChildren(_children);
  if (_children.empty()) return;
  if (reverseArrangement) std::reverse(_children.begin(), _children.end());
  const bool v = _vertical;
  const Vector2 size = Transform().Size();
  const float availAlong = (v ? size.y - padding.Vertical() : size.x - padding.Horizontal());
  const float availAcross = (v ? size.x - padding.Horizontal() : size.y - padding.Vertical());
  const bool controlAlong = v ? childControlHeight : childControlWidth;
  const bool controlAcross = v ? childControlWidth : childControlHeight;
  const bool expandAlong = v ? childForceExpandHeight : childForceExpandWidth;
  const bool expandAcross = v ? childForceExpandWidth : childForceExpandHeight;

  std::vector<float>& sizes = _sizes;
  sizes.clear();
  float total = 0;
  for (RectTransform* c : _children) {
    const float s = controlAlong ? Axis(LayoutRebuilder::PreferredSizeOf(*c), v) : Axis(c->Size(), v);
    sizes.push_back(s);
    total += s;
  }
  total += spacing * static_cast<float>(_children.size() - 1);
  float extraEach = 0;
  // Spare room is shared out equally, and only if the group may resize its children. Three
  // children of 80 with spacing 10 take 260 of 320, so each grows by 20 to 100. The total then
  // equals the available length and leaves nothing for the alignment to shift.
  if (controlAlong && expandAlong && total < availAlong) {
    extraEach = (availAlong - total) / static_cast<float>(_children.size());
    total = availAlong;
  }
  const Vector2 align = AlignmentFactors();
  const float alignAlong = v ? align.y : align.x;
  const float alignAcross = v ? align.x : align.y;
  // Children that do not fit start at the padding edge whatever the alignment, and run over at the
  // far end only.
  float pos = (v ? padding.top : padding.left) + std::max(0.0f, availAlong - total) * alignAlong;
  for (size_t i = 0; i < _children.size(); ++i) {
    RectTransform& c = *_children[i];
    const float along = sizes[i] + extraEach;
    float across = Axis(c.Size(), !v);
    if (controlAcross) across = expandAcross ? availAcross : Axis(LayoutRebuilder::PreferredSizeOf(c), !v);
    // Not clamped, unlike the main axis: a centred child of 120 in a space of 100 gets -10 and
    // hangs over both sides equally.
    const float offAcross = (v ? padding.left : padding.top) + (availAcross - across) * alignAcross;
    if (v) {
      PlaceChild(c, offAcross, pos, {across, along});
    } else {
      PlaceChild(c, pos, offAcross, {along, across});
    }
    pos += along + spacing;
  }
}

// ---- grid ----------------------------------------------------------------------------------------

int GridLayoutGroup::ColumnCount(int count) const {
  switch (constraint) {
    case Constraint::FixedColumnCount: return std::max(1, constraintCount);
    case Constraint::FixedRowCount: {
      const int rows = std::max(1, constraintCount);
      // Rounds up, so that 7 children in 3 rows get 3 columns.
      return std::max(1, (count + rows - 1) / rows);
    }
    case Constraint::Flexible: break;
  }
  const float width = Transform().Size().x - padding.Horizontal();
  const float step = cellSize.x + spacing.x;
  // A step of zero would divide by zero below, and a negative one has no meaningful count.
  if (step <= 0) return 1;
  // The last column needs no gap after it, so one spacing is added to the width: cells of 100 with
  // spacing 10 in 320 give 330 / 110 = 3. The small extra keeps a rounding error from turning an
  // exact fit into 2.
  return std::max(1, static_cast<int>(std::floor((width + spacing.x + 0.001f) / step)));
}

int GridLayoutGroup::RowCount(int count) const {
  if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
  const int cols = ColumnCount(count);
  return std::max(1, (count + cols - 1) / cols);
}

Vector2 GridLayoutGroup::PreferredSize() {
  CollectChildren(_children);
  const int n = static_cast<int>(_children.size());
  // Columns are limited to the number of children, so a short row does not ask for empty cells. In
  // flexible mode the count comes from the current width, so the preferred height depends on it
  // too.
  const int cols = n == 0 ? 0 : std::min(ColumnCount(n), n);
  const int rows = n == 0 ? 0 : RowCount(n);
  const float w = cols * cellSize.x + std::max(0, cols - 1) * spacing.x + padding.Horizontal();
  const float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y + padding.Vertical();
  return {w, h};
}

void GridLayoutGroup::SetChildLayout() {
  CollectChildren(_children);
  const int n = static_cast<int>(_children.size());
  if (n == 0) return;
  const int cols = ColumnCount(n);
  const int rows = RowCount(n);
  const int usedCols = std::min(cols, n);
  const Vector2 size = Transform().Size();
  // The used cells are aligned as one block, so an incomplete last row stays in line with the
  // columns above it.
  const float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  const float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  const Vector2 align = AlignmentFactors();
  const float startX = padding.left + (size.x - padding.Horizontal() - blockW) * align.x;
  const float startY = padding.top + (size.y - padding.Vertical() - blockH) * align.y;
  const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With 3 columns, child 4 lands in column 1 of row 1 when rows are filled first; otherwise the
    // index runs down each column. The start corner then only mirrors the cell: with 3 used
    // columns, column 0 becomes 2.
    int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
    int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
    if (right) col = usedCols - 1 - col;
    if (lower) row = rows - 1 - row;
    PlaceChild(*_children[static_cast<size_t>(i)], startX + col * (cellSize.x + spacing.x),
               startY + row * (cellSize.y + spacing.y), cellSize);
  }
}

// ---- content size fitter ---------------------------------------------------------------------------

void ContentSizeFitter::OnEnable() { UiRegistry<ContentSizeFitter>::Add(this); }
void ContentSizeFitter::OnDisable() { UiRegistry<ContentSizeFitter>::Remove(this); }

void ContentSizeFitter::Fit() {
  if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
  RectTransform& t = Transform();
  Vector2 size = t.Size();
  const Vector2 pref = LayoutRebuilder::PreferredSizeOf(t);
  const Vector2 min = LayoutRebuilder::MinSizeOf(t);
  if (horizontalFit != FitMode::Unconstrained) size.x = horizontalFit == FitMode::PreferredSize ? pref.x : min.x;
  if (verticalFit != FitMode::Unconstrained) size.y = verticalFit == FitMode::PreferredSize ? pref.y : min.y;
  // The tolerance keeps float noise from writing the size again in every pass.
  if (std::fabs(size.x - t.Size().x) > 1e-4f || std::fabs(size.y - t.Size().y) > 1e-4f) {
    t.SetSizeWithCurrentAnchors(size);
  }
}

// ---- rebuilder --------------------------------------------------------------------------------------

Vector2 LayoutRebuilder::PreferredSizeOf(RectTransform& rect) {
  SceneObject& o = rect.Owner();
  // -1 stands for "not given". Each axis is settled separately: the element's preferred size, then
  // its minimum, then the fallback. An element with only a preferred width of 200 still takes its
  // height from its group, its text or its current size.
  Vector2 size{-1, -1};
  if (const auto* e = o.GetComponent<LayoutElement>(); e && e->Enabled()) {
    size.x = e->preferredWidth >= 0 ? e->preferredWidth : e->minWidth;
    size.y = e->preferredHeight >= 0 ? e->preferredHeight : e->minHeight;
  }
  // The fallback may measure a whole subtree, so it is worked out only if an axis is still open.
  if (size.x < 0 || size.y < 0) {
    Vector2 fallback = rect.Size();
    if (auto* g = o.GetComponent<LayoutGroup>(); g && g->Enabled()) {
      fallback = g->PreferredSize();
    } else if (const auto* text = o.GetComponent<Text>(); text && text->Enabled()) {
      fallback = text->PreferredSize();  // a label prefers the size of its text
    }
    if (size.x < 0) size.x = fallback.x;
    if (size.y < 0) size.y = fallback.y;
  }
  return size;
}

Vector2 LayoutRebuilder::MinSizeOf(RectTransform& rect) {
  SceneObject& o = rect.Owner();
  // An axis without a minimum falls back to the preferred size, not to zero.
  Vector2 size = PreferredSizeOf(rect);
  if (const auto* e = o.GetComponent<LayoutElement>(); e && e->Enabled()) {
    if (e->minWidth >= 0) size.x = e->minWidth;
    if (e->minHeight >= 0) size.y = e->minHeight;
  }
  return size;
}

namespace {

// One entry holds either a group or a fitter; the other pointer is null, and RunWork chooses by
// `fitter`.
struct LayoutWork {
  int depth;
  int order;
  LayoutGroup* group;
  ContentSizeFitter* fitter;
};

void RunWork(std::vector<LayoutWork>& work) {
  // Parents first; on one object the fitter sizes it before its group places the children.
  std::sort(work.begin(), work.end(), [](const LayoutWork& a, const LayoutWork& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.order < b.order;
  });
  for (auto& w : work) {
    if (w.fitter) {
      // Each entry is guarded separately, so an exception in one does not keep the others from
      // being laid out.
      Engine::Guard(w.fitter, "layout", [&] { w.fitter->Fit(); });
    } else {
      Engine::Guard(w.group, "layout", [&] { w.group->SetChildLayout(); });
    }
  }
}

// Numbers the entries so that a group comes right after the fitter of its own object. Fitters on A
// and B get 0 and 2, the group on B gets 3, and a group on C without a fitter gets the next even
// number, 4. Fitters must be gathered first, since groups search the list for them.
template <class Filter>
void Gather(std::vector<LayoutWork>& work, Filter keep) {
  UiRegistry<ContentSizeFitter>::Compact();
  UiRegistry<LayoutGroup>::Compact();
  int order = 0;
  for (ContentSizeFitter* f : UiRegistry<ContentSizeFitter>::Items()) {
    if (f->IsActiveAndEnabled() && keep(f)) work.push_back({Depth(f->OwnerPtr()), order++ * 2, nullptr, f});
  }
  for (LayoutGroup* g : UiRegistry<LayoutGroup>::Items()) {
    if (g->IsActiveAndEnabled() && keep(g)) {
      int fitterOrder = -1;
      for (const auto& w : work) {
        if (w.fitter && w.fitter->OwnerPtr() == g->OwnerPtr()) fitterOrder = w.order;
      }
      work.push_back({Depth(g->OwnerPtr()), fitterOrder >= 0 ? fitterOrder + 1 : order++ * 2, g, nullptr});
    }
  }
}

}  // namespace

void LayoutRebuilder::RebuildAll(Engine& engine) {
  static std::vector<LayoutWork> work;
  work.clear();
  // The registries hold components of every engine, so those of other engines are filtered out.
  Gather(work, [&](const Component* c) { return &c->GetEngine() == &engine; });
  RunWork(work);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  // Scroll views call this every frame: keep the buffer (layout never runs re-entrantly).
  static std::vector<LayoutWork> work;
  work.clear();
  SceneObject* top = &root.Owner();
  // Takes in the root itself and everything below it. Its ancestors are not laid out, so the root
  // changes size only through a fitter of its own.
  Gather(work, [&](const Component* c) { return c->OwnerPtr() == top || c->OwnerPtr()->IsDescendantOf(top); });
  RunWork(work);
}

}  // namespace dm
