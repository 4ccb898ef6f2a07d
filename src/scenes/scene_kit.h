// The one set of building blocks for every scene builder (loading, stage screen, gallery): styled
// widgets made in one call each, with their options spelt out as small structs and enums.
//
// Positions and sizes are in the parent's units (reference pixels on the game's canvases).
#pragma once

#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/render/geometry.h"
#include "platform/render/text_cache.h"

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

// A camera canvas's world units are reference pixels whatever the window's size; an overlay
// canvas's are screen pixels.
enum class CanvasKind { Camera, Overlay };
// Canvases draw (and take pointer hits) from low to high sort order.
struct SortOrder {
  int value = 0;
};

// Whether a graphic receives pointer events.
enum class Raycast { Off, On };

struct PanelStyle {
  float cornerRadius = 0;
  Raycast raycast = Raycast::Off;
};

enum class FontWeight { Regular, Bold };
enum class TextWrap { Wrap, SingleLine };

struct LabelStyle {
  float size = 40;
  Color color = palette::kInk;
  FontWeight weight = FontWeight::Bold;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  TextWrap wrap = TextWrap::Wrap;
  // A text too long for its rectangle shrinks down to this size; 0 means 60% of `size`.
  float minSize = 0;
};

// A rectangle measured from the parent's top-left corner, right and down (how page layouts are drawn).
struct TopLeftBox {
  float x = 0, y = 0, w = 0, h = 0;
};

// What a button shows: a label, an icon (asset path) or both; the icon sits left of the label.
struct ButtonFace {
  std::string label = {};
  std::string iconAsset = {};
};

struct SceneKit {
  Engine& engine;
  std::filesystem::path assetDir;

  // A root object holding a canvas.
  SceneObject* Root(const std::string& name, CanvasKind kind, SortOrder order);
  // A child placed by anchor (a point of the parent), size, anchored position and pivot.
  SceneObject* Node(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position,
                    Vector2 pivot = {0.5f, 0.5f});
  SceneObject* Box(SceneObject* parent, const std::string& name, TopLeftBox box);
  SceneObject* Stretched(SceneObject* parent, const std::string& name);

  Image* Panel(SceneObject* object, const Color& color, PanelStyle style = {});
  // An SVG or PNG from the asset folder, drawn keeping its aspect.
  Image* Picture(SceneObject* object, const std::string& assetPath, Raycast raycast = Raycast::Off);
  Text* Label(SceneObject* object, const std::string& text, const LabelStyle& style);

  // The game's rounded button: a shadow layer under a coloured face (the ray-cast target).
  Button* PillButton(SceneObject* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position,
                     const Color& color, const ButtonFace& face);
  // The gallery's rounded button: one face with a drop-shadow effect, a 64-unit icon and a bold label.
  Button* SoftButton(SceneObject* parent, const std::string& name, TopLeftBox box, const Color& color,
                     const ButtonFace& face, const Color& labelColor);
  // A paper card with a faint drop shadow and a title along its top.
  SceneObject* Card(SceneObject* parent, const std::string& name, TopLeftBox box, const Color& paper,
                    const std::string& title, const Color& titleColor);

  LineRenderer* Line(SceneObject* object, float width, const Color& color);
  ParticleSystem* Confetti(SceneObject* object, unsigned seed);
  ParticleSystem* Dust(SceneObject* object, unsigned seed);

  std::string Asset(const std::string& relative) const { return (assetDir / relative).string(); }
};

}  // namespace dm
