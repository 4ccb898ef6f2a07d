// Building blocks for the game's scene builders: styled widgets made in one call each.
//
// Positions and sizes are in the parent's units (reference pixels on the game's canvases).
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/render/geometry.h"

namespace dm {

class Button;
class Canvas;
class Image;
class LineRenderer;
class ParticleSystem;
class RawImage;
class Text;

namespace palette {
inline const Color kInk = Color::FromHex(0x2B2B3A);
inline const Color kPaper = Color::FromHex(0xFFFFFF);
inline const Color kBackground = Color::FromHex(0xFDEFE6);
inline const Color kBackgroundDots = Color::FromHex(0xF9DDD0);
inline const Color kShadow{0.17f, 0.17f, 0.23f, 0.12f};
inline const Color kNext = Color::FromHex(0x5CC98A);
inline const Color kHint = Color::FromHex(0xFFD66B);
inline const Color kBadge = Color::FromHex(0xFF7A93);
inline const Color kBarTrack = Color::FromHex(0xF3D9CF);
}  // namespace palette

struct SceneKit {
  Engine& engine;
  std::filesystem::path assetDir;

  SceneObject* Root(const std::string& name, bool camera, int sortOrder);
  SceneObject* Node(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position,
                    Vector2 pivot = {0.5f, 0.5f});
  SceneObject* Stretched(SceneObject* parent, const std::string& name);

  Image* Panel(SceneObject* object, const Color& color, float cornerRadius = 0, bool raycast = false);
  Image* Picture(SceneObject* object, const std::string& assetPath, bool raycast = false);
  Text* Label(SceneObject* object, const std::string& text, float size, const Color& color, bool bold = true,
              bool centred = true);
  // A rounded button with an optional icon on the left and a label.
  Button* PillButton(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position,
                     const Color& color, const std::string& label, const std::string& iconAsset);
  LineRenderer* Line(SceneObject* object, float width, const Color& color);
  ParticleSystem* Confetti(SceneObject* object, unsigned seed);
  ParticleSystem* Dust(SceneObject* object, unsigned seed);

  std::string Asset(const std::string& relative) const { return (assetDir / relative).string(); }
};

}  // namespace dm
