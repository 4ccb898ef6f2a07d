// The scene-building kit shared by every scene builder.
#include "scenes/scene_kit.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/outline_effect.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/text.h"

namespace dm {

SceneObject* SceneKit::Root(const std::string& name, CanvasKind kind, SortOrder order) {
  SceneObject* root = engine.CreateObject(name);
  // Any kind other than Camera becomes an overlay canvas.
  auto* canvas = root->AddComponent<Canvas>(kind == CanvasKind::Camera ? RenderMode::Camera : RenderMode::Overlay);
  canvas->SetSortOrder(order.value);
  return root;
}

SceneObject* SceneKit::Node(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                            Vector2 position, Vector2 pivot) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Place(anchor, size, position, pivot);
  return node;
}

SceneObject* SceneKit::Box(SceneObject* parent, const std::string& name, TopLeftBox box) {
  // Turns a box measured from the parent's top-left corner, y down, into an anchor at that corner
  // and a centre offset, y up. A box at (28, 18) of 64 x 64 gets the position (60, -50). The
  // offset is to the middle, so it relies on the node's default pivot being its centre.
  return Node(parent, name, {0, 1}, {box.w, box.h}, {box.x + box.w * 0.5f, -(box.y + box.h * 0.5f)});
}

SceneObject* SceneKit::Stretched(SceneObject* parent, const std::string& name) {
  SceneObject* node = engine.CreateObject(name, parent);
  node->Transform().Stretch();
  return node;
}

Image* SceneKit::Panel(SceneObject* object, const Color& color, PanelStyle style) {
  auto* image = object->AddComponent<Image>();
  image->SetColor(color);
  image->cornerRadius = style.cornerRadius;
  image->SetRaycastTarget(style.raycast == Raycast::On);
  return image;
}

Image* SceneKit::Picture(SceneObject* object, const std::string& assetPath, Raycast raycast) {
  auto* image = object->AddComponent<Image>(Sprite::FromFile(Asset(assetPath)));
  // Keeps a picture's proportions when its node has another shape, such as a wide icon in a square
  // box.
  image->preserveAspect = true;
  image->SetRaycastTarget(raycast == Raycast::On);
  return image;
}

Text* SceneKit::Label(SceneObject* object, const std::string& text, const LabelStyle& style) {
  auto* label = object->AddComponent<Text>(text, style.size);
  label->SetColor(style.color);
  label->bold = style.weight == FontWeight::Bold;
  label->alignment = style.alignment;
  label->wrap = style.wrap == TextWrap::Wrap;
  // The smallest size a label may shrink to: the style's own value when positive, otherwise 60% of
  // the full size. A label of size 50 with no minimum set can go down to 30.
  label->minFontSize = style.minSize > 0 ? style.minSize : style.size * 0.6f;
  // Text takes no pointer hits, so a press on a button's label reaches the face behind it.
  label->SetRaycastTarget(false);
  return label;
}

Button* SceneKit::PillButton(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size,
                             Vector2 position, const Color& color, const ButtonFace& content) {
  // The button object holds the coloured face (the ray-cast target) with its soft shadow, icon and label.
  // The face draws the shadow itself, and only the band of it that shows below an opaque face.
  SceneObject* object = Node(parent, name, anchor, size, position);
  // The face is a child stretched over the button, with corners of half the height for round ends.
  // It is the only part of the pill that asks for ray casts, since the icon and label would
  // otherwise catch the press.
  Image* face = Panel(Stretched(object, "Face"), color, {.cornerRadius = size.y / 2, .raycast = Raycast::On});
  face->Owner().AddComponent<ShadowEffect>(palette::kShadow, Vector2{0, -10});
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);
  // All inner measures derive from the pill's size, so one layout serves every size. For a 400 x
  // 100 pill with both parts, the icon is 55 wide and centred at -140, while the label is 290 wide
  // and centred at 30, ending 25 short of the right edge.
  const float iconSize = size.y * 0.55f;
  const bool hasLabel = !content.label.empty();
  const bool hasIcon = !content.iconAsset.empty();
  if (hasIcon) {
    // An icon without a label sits in the middle of the pill.
    const float x = hasLabel ? -size.x / 2 + size.y * 0.6f : 0;
    Picture(Node(object, "Icon", {0.5f, 0.5f}, {iconSize, iconSize}, {x, 0}), content.iconAsset);
  }
  if (hasLabel) {
    // Beside an icon the label takes the rest of the pill; alone it is centred.
    const Vector2 labelSize{hasIcon ? size.x - size.y * 1.1f : size.x - size.y * 0.5f, size.y};
    SceneObject* text = Node(object, "Label", {0.5f, 0.5f}, labelSize, {hasIcon ? size.y * 0.3f : 0, 0});
    Label(text, content.label, {.size = size.y * 0.4f, .color = palette::kPaper});
  }
  return button;
}

// Unlike PillButton, this puts the face on the button object itself, places its parts from the
// top-left corner and uses fixed icon and text sizes. It also creates the label object even when
// the text is empty.
Button* SceneKit::SoftButton(SceneObject* parent, const std::string& name, TopLeftBox box, const Color& color,
                             const ButtonFace& content, const Color& labelColor) {
  SceneObject* object = Box(parent, name, box);
  Image* face = Panel(object, color, {.cornerRadius = box.h * 0.5f, .raycast = Raycast::On});
  object->AddComponent<ShadowEffect>(Color{0.23f, 0.2f, 0.18f, 0.2f}, Vector2{0, -6});
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);
  // The text starts 24 in from the left, or at 100 beside an icon: 28 of margin, 64 of icon and a
  // gap of 8.
  float textX = 24;
  if (!content.iconAsset.empty()) {
    // Half of the height left over goes above the icon, which centres it: a button 100 high puts
    // it 18 down.
    Picture(Box(object, "Icon", {28, (box.h - 64) * 0.5f, 64, 64}), content.iconAsset);
    textX = 100;
  }
  // Long labels shrink rather than spill out of the button.
  Label(Box(object, "Label", {textX, 0, box.w - textX - 24, box.h}), content.label,
        {.size = 44,
         .color = labelColor,
         .alignment = content.iconAsset.empty() ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft,
         .minSize = 28});
  return button;
}

// Returns the card object, so callers can place content with Box measured from the card's own
// corner. The title takes the strip from 18 to 82 below the top edge, inset 40 on both sides;
// content should start beneath it.
SceneObject* SceneKit::Card(SceneObject* parent, const std::string& name, TopLeftBox box, const Color& paper,
                            const std::string& title, const Color& titleColor) {
  SceneObject* card = Box(parent, name, box);
  Panel(card, paper, {.cornerRadius = 36});
  card->AddComponent<ShadowEffect>(Color{0.23f, 0.2f, 0.18f, 0.08f}, Vector2{0, -8});
  Label(Box(card, "Title", {40, 18, box.w - 80, 64}), title,
        {.size = 40, .color = titleColor, .alignment = TextAnchor::MiddleLeft});
  return card;
}

// Sets only the look: both ends get the same colour, so there is no gradient along the line. The
// points are left to the caller.
LineRenderer* SceneKit::Line(SceneObject* object, float width, const Color& color) {
  auto* line = object->AddComponent<LineRenderer>();
  line->width = width;
  line->startColor = color;
  line->endColor = color;
  line->roundCaps = true;
  return line;
}

// A single shot: looping is off and the steady rate is zero, so every piece comes from the two
// bursts, 70 at the start and 30 more after 0.15 seconds. With lifetimes of up to 2.4 seconds, the
// last piece is gone about 2.55 seconds after the start. Any added burst must fall within the
// duration of 1.5.
ParticleSystem* SceneKit::Confetti(SceneObject* object, unsigned seed) {
  auto* ps = object->AddComponent<ParticleSystem>();
  ps->look = ParticleSystem::Look::Confetti;
  // The caller picks the seed, so effects can be given different patterns that each repeat from
  // run to run.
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

// Unlike Confetti, this is a steady stream that loops until it is stopped. At 50 grains a second
// living 0.3 to 0.6 seconds, roughly 15 to 30 exist at once; raising either the rate or the
// lifetime raises that number in proportion.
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
