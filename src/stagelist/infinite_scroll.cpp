// The list views' shared upkeep: templates, the one maintenance step per frame, and drags that
// continue smoothly across content shifts.
#include "stagelist/infinite_scroll.h"

#include <algorithm>

#include "platform/log.h"
#include "stagelist/scroll_item_template.h"

namespace dm {

void InfiniteScroll::Awake() {
  if (initOnAwake) Init();
}

void InfiniteScroll::Init() {
  if (!content) {
    Log::Error("InfiniteScroll: no content to fill");
    return;
  }
  init = true;
  std::vector<RectTransform*> stack = CurrentItems();
  for (RectTransform* item : stack) item->Owner().SetActive(false);
  templateItems.clear();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) templateItems.emplace_back(*it);
  itemTypeStart = 0;
  itemTypeEnd = 0;

  const float view = ViewLength();
  float sum = 0;
  while (sum < view) {
    RectTransform* item = NewItemAtEnd();
    if (!item) break;  // nothing more to make: a bounded list at its end, or no templates
    const float size = GetSize(*item);
    if (size <= 0) break;
    sum += size;
  }
}

std::vector<RectTransform*> InfiniteScroll::CurrentItems() const {
  std::vector<RectTransform*> items;
  RectTransform* parent = content.Get();
  if (!parent) return items;
  for (const auto& child : parent->Owner().Children()) {
    if (child->IsAlive() && child->ActiveSelf()) items.push_back(&child->Transform());
  }
  return items;
}

void InfiniteScroll::Update() {
  if (!init || !content) return;
  const float view = ViewLength();
  const float contentLength = GetDimension(content->Size());
  const float p = GetDimension(content->AnchoredPosition());
  const int k = OneOrMinusOne();
  if (contentLength - p * k < view) {
    NewItemAtEnd();
  } else if (p * k < view * 0.5f) {
    NewItemAtStart();
  } else {
    RemoveItems();
  }
}

RectTransform* InfiniteScroll::InstantiateNextItem(int itemType) {
  if (itemType < 0 || itemType >= TemplateCount() || !content) return nullptr;
  RectTransform* source = templateItems[static_cast<size_t>(itemType)].Get();
  if (!source) return nullptr;
  const auto* maker = source->Owner().GetComponent<ScrollItemTemplate>();
  if (!maker || !maker->HasBuilder()) {
    Log::Error("InfiniteScroll: template '" + source->Owner().Name() + "' has no item builder");
    return nullptr;
  }
  SceneObject* item = maker->Instantiate(content->Owner());
  return item ? &item->Transform() : nullptr;
}

void InfiniteScroll::Subtract(int& i) {
  const int n = TemplateCount();
  i = n <= 0 ? 0 : (i - 1 + n) % n;
}

void InfiniteScroll::Add(int& i) {
  const int n = TemplateCount();
  i = n <= 0 ? 0 : (i + 1) % n;
}

void InfiniteScroll::ShiftContent(Vector2 shift) {
  if (!content) return;
  content->SetAnchoredPosition(content->AnchoredPosition() + shift);
  dragOffset += shift;
}

void InfiniteScroll::OnBeginDrag(PointerEventData& eventData) {
  dragOffset = {};
  ScrollRect::OnBeginDrag(eventData);
}

void InfiniteScroll::OnDrag(PointerEventData& eventData) {
  // The scroll view measures a drag from where it began; after a shift it would pull the content
  // back, so the drag starts again from here.
  if (dragOffset.SqrMagnitude() >= 1e-10f) {
    ScrollRect::OnEndDrag(eventData);
    ScrollRect::OnBeginDrag(eventData);
    dragOffset = {};
  }
  ScrollRect::OnDrag(eventData);
}

}  // namespace dm
