// Copies of a list view's template item.
#include "stagelist/scroll_item_template.h"

#include "platform/engine.h"

namespace dm {

SceneObject* ScrollItemTemplate::Instantiate(SceneObject& parent) const {
  if (!_builder) return nullptr;
  const RectTransform& from = Transform();
  // The builder's components wake once the whole item is built, as a scene's do.
  CreationBatch batch(GetEngine());
  SceneObject* item = GetEngine().CreateObject(Owner().Name(), &parent);
  RectTransform& to = item->Transform();
  to.SetAnchors(from.AnchorMin(), from.AnchorMax());
  to.SetPivot(from.Pivot());
  to.SetSizeDelta(from.SizeDelta());
  to.SetAnchoredPosition(from.AnchoredPosition());
  to.SetLocalScale(from.LocalScale());
  _builder(*item);
  item->SetActive(true);
  return item;
}

}  // namespace dm
