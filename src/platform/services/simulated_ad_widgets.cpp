// The widget builders of the simulated ad views.
#include "platform/services/simulated_ad_widgets.h"

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace dm {

namespace ad_widgets {

// Builds the objects the ad views are made of: placed or stretched nodes, to which panels and
// labels are added as components. RoundButton combines the others, putting a stretched label over
// a face that takes the taps. Objects belong to the parent they are created under, and OverlayRoot
// makes the parentless one that carries the canvas.
SceneObject* Node(Engine& engine, SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                  Vector2 position) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Place(anchor, size, position);
  return node;
}

SceneObject* Stretched(Engine& engine, SceneObject* parent, const std::string& name) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Stretch();
  return node;
}

// With raycast true the panel catches pointer events itself, as a backdrop must; decoration passes
// false.
void Panel(SceneObject* object, const Color& color, float cornerRadius, bool raycast) {
  auto* image = object->AddComponent<Image>();
  image->SetColor(color);
  image->cornerRadius = cornerRadius;
  image->SetRaycastTarget(raycast);
}

void Label(SceneObject* object, const std::string& text, float size, const Color& color, bool bold) {
  auto* label = object->AddComponent<Text>(text, size);
  label->SetColor(color);
  label->bold = bold;
  label->alignment = TextAnchor::MiddleCenter;
  // The lower bound for the font size is 60% of the wanted one: 96 gives 57.6.
  label->minFontSize = size * 0.6f;
  // Text never takes the pointer, so a tap on a button's caption reaches the face behind it.
  label->SetRaycastTarget(false);
}

SceneObject* OverlayRoot(Engine& engine, const std::string& name, int sortOrder) {
  SceneObject* root = engine.CreateObject(name);
  root->AddComponent<Canvas>(RenderMode::Overlay)->SetSortOrder(sortOrder);
  return root;
}

Button* RoundButton(Engine& engine, SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                    Vector2 position, const Color& color, const std::string& label, const Color& labelColor) {
  SceneObject* object = Node(engine, parent, name, anchor, size, position);
  auto* face = object->AddComponent<Image>();
  face->SetColor(color);
  // Half the height makes the ends semicircles: 112 by 112 gives radius 56, a circle, and 560 by
  // 140 gives a pill.
  face->cornerRadius = size.y / 2;
  face->SetRaycastTarget(true);
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);
  Label(Stretched(engine, object, "Label"), label, size.y * 0.45f, labelColor, true);
  return button;
}

}  // namespace ad_widgets

}  // namespace dm
