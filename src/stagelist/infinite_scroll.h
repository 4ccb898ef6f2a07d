// A scroll view that keeps only the items near its visible area: items far out of view are
// destroyed, items about to come into view are made from templates, and the content is shifted
// at every change at the start so that nothing on screen jumps.
//
// Placement the axis operations rely on: the content is anchored at the view's top edge (vertical)
// or left edge (horizontal) with its pivot there, so its anchored position is how far it has been
// scrolled and an item's position is measured from that edge.
#pragma once

#include <vector>

#include "platform/object.h"
#include "platform/ui/scroll_rect.h"

namespace dm {

class InfiniteScroll : public ScrollRect {
 public:
  bool initOnAwake = false;

  // Captures the content's active children as templates and fills the view.
  void Init();
  // The content's active children, in sibling order.
  std::vector<RectTransform*> CurrentItems() const;
  bool IsInitialized() const { return init; }
  Vector2 DragOffset() const { return dragOffset; }

  void Awake() override;
  void Update() override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 protected:
  // Axis operations.
  virtual float GetSize(RectTransform& item) = 0;
  virtual float GetDimension(Vector2 vector) const = 0;
  virtual Vector2 GetVector(float value) const = 0;
  virtual float GetPos(RectTransform& item) = 0;
  virtual int OneOrMinusOne() const = 0;

  virtual void RemoveItems() = 0;
  virtual RectTransform* NewItemAtStart() = 0;
  virtual RectTransform* NewItemAtEnd() = 0;
  // A copy of template `itemType`, the content's last child; nullptr when it cannot be made.
  virtual RectTransform* InstantiateNextItem(int itemType);
  // Template indices step with wrap.
  virtual void Subtract(int& i);
  virtual void Add(int& i);

  RectTransform& t() { return Transform(); }
  int TemplateCount() const { return static_cast<int>(templateItems.size()); }
  // Moves the content by `shift` and remembers it, so a drag in progress can be restarted.
  void ShiftContent(Vector2 shift);
  float ViewLength() { return GetDimension(ViewRect().Size()); }

  std::vector<Ref<RectTransform>> templateItems;
  int itemTypeStart = 0;
  int itemTypeEnd = 0;
  bool init = false;
  Vector2 dragOffset;
};

}  // namespace dm
