// Styled widgets for the game's screens.
#include "scenes/scene_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/text.h"

namespace dm {

SceneObject* SceneKit::Root(const std::string& name, bool camera, int sortOrder) {
  SceneObject* root = engine.CreateObject(name);
  auto* canvas = root->AddComponent<Canvas>(camera ? RenderMode::Camera : RenderMode::Overlay);
  canvas->SetSortOrder(sortOrder);
  return root;
}

SceneObject* SceneKit::Node(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                            Vector2 position, Vector2 pivot) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Place(anchor, size, position, pivot);
  return node;
}

SceneObject* SceneKit::Stretched(SceneObject* parent, const std::string& name) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Stretch();
  return node;
}

Image* SceneKit::Panel(SceneObject* object, const Color& color, float cornerRadius, bool raycast) {
  auto* image = object->AddComponent<Image>();
  image->SetColor(color);
  image->cornerRadius = cornerRadius;
  image->SetRaycastTarget(raycast);
  return image;
}

Image* SceneKit::Picture(SceneObject* object, const std::string& assetPath, bool raycast) {
  auto* image = object->AddComponent<Image>(Sprite::FromFile(Asset(assetPath)));
  image->preserveAspect = true;
  image->SetRaycastTarget(raycast);
  return image;
}

Text* SceneKit::Label(SceneObject* object, const std::string& text, float size, const Color& color, bool bold,
                      bool centred) {
  auto* label = object->AddComponent<Text>(text, size);
  label->SetColor(color);
  label->bold = bold;
  label->alignment = centred ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft;
  label->minFontSize = size * 0.6f;
  label->SetRaycastTarget(false);
  return label;
}

Button* SceneKit::PillButton(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                             Vector2 position, const Color& color, const std::string& label,
                             const std::string& iconAsset) {
  // The button object holds a soft shadow, the coloured face (the ray-cast target), icon and label.
  SceneObject* object = Node(parent, name, anchor, size, position);
  Panel(Node(object, "Shadow", {0.5f, 0.5f}, size, {0, -10}), palette::kShadow, size.y / 2);
  Image* face = Panel(Stretched(object, "Face"), color, size.y / 2, true);
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);
  const float iconSize = size.y * 0.55f;
  const bool hasLabel = !label.empty();
  if (!iconAsset.empty()) {
    const float x = hasLabel ? -size.x / 2 + size.y * 0.6f : 0;
    Picture(Node(object, "Icon", {0.5f, 0.5f}, {iconSize, iconSize}, {x, 0}), iconAsset);
  }
  if (hasLabel) {
    // Beside an icon the label takes the rest of the pill; alone it is centred.
    const bool withIcon = !iconAsset.empty();
    const Vector2 labelSize{withIcon ? size.x - size.y * 1.1f : size.x - size.y * 0.5f, size.y};
    SceneObject* text = Node(object, "Label", {0.5f, 0.5f}, labelSize, {withIcon ? size.y * 0.3f : 0, 0});
    Label(text, label, size.y * 0.4f, palette::kPaper);
  }
  return button;
}

LineRenderer* SceneKit::Line(SceneObject* object, float width, const Color& color) {
  auto* line = object->AddComponent<LineRenderer>();
  line->width = width;
  line->startColor = color;
  line->endColor = color;
  line->roundCaps = true;
  return line;
}

ParticleSystem* SceneKit::Confetti(SceneObject* object, unsigned seed) {
  auto* ps = object->AddComponent<ParticleSystem>();
  ps->look = ParticleSystem::Look::Confetti;
  ps->randomSeed = seed;
  ps->main.loop = false;
  ps->main.duration = 1.5f;
  ps->main.startLifetime = {1.6f, 2.4f};
  ps->main.startSpeed = {500, 900};
  ps->main.startSize = {18, 30};
  ps->main.gravity = 900;
  ps->main.drag = 0.8f;
  ps->main.startColor = MinMaxGradient::Palette({Color::FromHex(0xFF7A93), Color::FromHex(0xFFD66B),
                                                 Color::FromHex(0x5CC98A), Color::FromHex(0x8FD3F4),
                                                 Color::FromHex(0xB69CFF)});
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0, 70}, {0.15f, 30}};
  ps->shape.shape = ParticleSystem::Shape::Point;
  ps->shape.direction = 90;
  ps->shape.spread = 35;
  return ps;
}

ParticleSystem* SceneKit::Dust(SceneObject* object, unsigned seed) {
  auto* ps = object->AddComponent<ParticleSystem>();
  ps->look = ParticleSystem::Look::Dust;
  ps->randomSeed = seed;
  ps->main.loop = true;
  ps->main.startLifetime = {0.3f, 0.6f};
  ps->main.startSpeed = {20, 80};
  ps->main.startSize = {6, 12};
  ps->main.gravity = 60;
  ps->emission.rateOverTime = 50;
  ps->shape.shape = ParticleSystem::Shape::Circle;
  ps->shape.radius = 6;
  ps->shape.spread = 180;
  return ps;
}

}  // namespace dm
