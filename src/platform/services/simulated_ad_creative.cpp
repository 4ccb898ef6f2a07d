// Creatives and the small widget helpers of the simulated ad network's views.
#include "platform/services/simulated_ad_creative.h"

#include <cctype>

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace dm {
namespace {

const Color kTints[] = {Color::FromHex(0xFFC8D3), Color::FromHex(0xBDEBD9), Color::FromHex(0xC9E4F7),
                        Color::FromHex(0xFFE9A8), Color::FromHex(0xDCCFF2)};

// The part of `text` after the last occurrence of `separator`, or all of it.
std::string AfterLast(const std::string& text, char separator) {
  const auto at = text.find_last_of(separator);
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

std::string GameNameFromPage(const std::string& pageUrl) {
  std::string name;
  if (const auto id = pageUrl.find("id="); id != std::string::npos) {
    name = pageUrl.substr(id + 3);
    name = name.substr(0, name.find_first_of("&#"));
    name = AfterLast(name, '.');
  } else {
    std::string path = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    name = AfterLast(path, '/');
  }
  // Only plain letters, digits and dashes make a name worth showing.
  std::string clean;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') clean += c;
  }
  if (clean.empty() || pageUrl.empty()) return "Doodlemere";
  clean[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clean[0])));
  return clean;
}

AdCreative CreativeFor(const std::vector<std::string>& promotedGames, int index) {
  const int tintCount = static_cast<int>(std::size(kTints));
  if (promotedGames.empty()) return {"Doodlemere", "", kTints[0]};
  const int count = static_cast<int>(promotedGames.size());
  const int at = ((index % count) + count) % count;
  return {GameNameFromPage(promotedGames[at]), promotedGames[at], kTints[(at + 1) % tintCount]};
}

namespace ad_widgets {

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
  label->minFontSize = size * 0.6f;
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
  face->cornerRadius = size.y / 2;
  face->SetRaycastTarget(true);
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);
  Label(Stretched(engine, object, "Label"), label, size.y * 0.45f, labelColor, true);
  return button;
}

}  // namespace ad_widgets
}  // namespace dm
