// Copying a picture element's looks and placement, child by child.
#include "rewards/ui_element_copy.h"

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/ui/image.h"

namespace dm {
namespace {

// Copies values relative to the parent, not a world position, so the copy sits in its new parent
// as the source sits in its own. A caller wanting a world point sets it afterwards, as
// DiamondAnimator::PlaceDiamonds does.
void CopyPlacement(const RectTransform& from, RectTransform& to) {
  to.SetAnchors(from.AnchorMin(), from.AnchorMax());
  to.SetPivot(from.Pivot());
  to.SetSizeDelta(from.SizeDelta());
  to.SetAnchoredPosition(from.AnchoredPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
}

void CopyImages(const SceneObject& from, SceneObject& to) {
  for (const auto& component : from.Components()) {
    const auto* image = dynamic_cast<const Image*>(component.get());
    if (!image || !image->IsAlive()) continue;
    auto* copy = to.AddComponent<Image>(image->GetSprite());
    copy->SetColor(image->GetColor());
    copy->SetRaycastTarget(image->RaycastTarget());
    copy->preserveAspect = image->preserveAspect;
    copy->cornerRadius = image->cornerRadius;
    copy->fillMethod = image->fillMethod;
    copy->fillAmount = image->fillAmount;
  }
}

}  // namespace

SceneObject* CopyUiElement(const SceneObject& source, SceneObject* parent) {
  SceneObject* copy = source.GetEngine().CreateObject(source.Name(), parent);
  copy->SetLayer(source.Layer());
  CopyPlacement(source.Transform(), copy->Transform());
  CopyImages(source, *copy);
  // The recursion rebuilds the tree top down. `parent` must be neither `source` nor one of its
  // descendants, or the new copy would join the very tree being walked.
  for (const auto& child : source.Children()) {
    if (child->IsAlive()) CopyUiElement(*child, copy);
  }
  // The object's own flag is copied, so a template active under a hidden holder gives an active
  // copy.
  copy->SetActive(source.ActiveSelf());
  return copy;
}

}  // namespace dm
