// Painting the promotional clips frame by frame: a pond with spreading ripples, a paper maze with
// a dot finding its way, kites bobbing over a meadow.
#include "shell/promo_clips.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/log.h"
#include "platform/render/render_context.h"

namespace dm {
namespace {

constexpr float kSide = static_cast<float>(kPromoClipSize);
constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Where in the loop a frame lies, 0 (inclusive) to 1 (exclusive), so the last frame leads into the first.
float Phase(int frame, int count) { return count > 0 ? static_cast<float>(frame) / static_cast<float>(count) : 0; }

Color WithAlpha(Color c, float a) {
  c.a = a;
  return c;
}

void PaintRipples(RenderContext& rc, int frame, int count) {
  const float t = Phase(frame, count);
  rc.FillRect({0, 0, kSide, kSide}, Color::FromHex(0x7FC8D8));
  const Vector2 centre{kSide * 0.45f, kSide * 0.5f};
  for (int ring = 0; ring < 3; ++ring) {
    const float r = std::fmod(t + ring / 3.0f, 1.0f);  // each ring grows and fades over the loop
    const float radius = 12 + r * kSide * 0.5f;
    rc.StrokeEllipse(Rect::FromCenter(centre, {2 * radius, 1.3f * radius}), 5, WithAlpha(Color::FromHex(0xFFFFFF), 1 - r));
  }
  const float bob = 4 * std::sin(t * kTau);
  rc.FillEllipse(Rect::FromCenter({kSide * 0.72f, kSide * 0.28f + bob}, {62, 36}), Color::FromHex(0x5DBB63));
  rc.FillCircle({centre.x, centre.y}, 10, Color::FromHex(0x2B2B3A));  // the ink drop
}

void PaintMaze(RenderContext& rc, int frame, int count) {
  const float t = Phase(frame, count);
  rc.FillRect({0, 0, kSide, kSide}, Color::FromHex(0xFFF6E8));
  const Color wall = Color::FromHex(0xC98B5B);
  constexpr float cell = kSide / 5;
  // A fixed little maze: walls as segments in cell units (x0, y0, x1, y1).
  constexpr std::array<std::array<float, 4>, 9> walls{{{1, 0, 1, 3}, {2, 1, 2, 5}, {3, 0, 3, 2}, {3, 3, 3, 4},
                                                       {4, 1, 4, 4}, {0, 4, 1, 4}, {3, 4, 4, 4}, {1, 3, 2, 3},
                                                       {2, 2, 3, 2}}};
  for (const auto& w : walls) {
    const std::array<Vector2, 2> segment{Vector2{w[0] * cell, w[1] * cell}, Vector2{w[2] * cell, w[3] * cell}};
    rc.DrawPolyline(segment, 7, wall, wall);
  }
  rc.StrokeRect({3, 3, kSide - 6, kSide - 6}, 6, wall);
  // The dot walks a path through the corridors and back, so the loop has no jump.
  const std::array<Vector2, 6> path{Vector2{0.5f, 0.5f}, {0.5f, 3.5f}, {1.5f, 3.5f}, {1.5f, 1.5f}, {2.5f, 1.5f},
                                    {2.5f, 0.5f}};
  const float along = (t < 0.5f ? t * 2 : (1 - t) * 2) * static_cast<float>(path.size() - 1);
  const size_t leg = std::min(static_cast<size_t>(along), path.size() - 2);
  const float f = along - static_cast<float>(leg);
  const Vector2 p{path[leg].x + (path[leg + 1].x - path[leg].x) * f, path[leg].y + (path[leg + 1].y - path[leg].y) * f};
  rc.FillCircle({p.x * cell, p.y * cell}, cell * 0.28f, Color::FromHex(0xFF7A93));
  rc.FillCircle({4.5f * cell, 4.5f * cell}, cell * 0.22f, Color::FromHex(0xFFD66B));  // the goal
}

void PaintKites(RenderContext& rc, int frame, int count) {
  const float t = Phase(frame, count);
  rc.FillRect({0, 0, kSide, kSide}, Color::FromHex(0xBFE3FF));
  rc.FillRect({0, 0, kSide, kSide * 0.22f}, Color::FromHex(0x8FD17E));
  const std::array<Color, 3> colours{Color::FromHex(0xFF7A93), Color::FromHex(0xFFD66B), Color::FromHex(0x7C8CFF)};
  for (int k = 0; k < 3; ++k) {
    const float x = kSide * (0.22f + 0.28f * static_cast<float>(k));
    const float y = kSide * 0.62f + 14 * std::sin((t + static_cast<float>(k) / 3) * kTau);
    const std::array<Vector2, 5> kite{Vector2{x, y + 26}, {x + 17, y}, {x, y - 26}, {x - 17, y}, {x, y + 26}};
    rc.DrawPolyline(kite, 16, colours[static_cast<size_t>(k)], colours[static_cast<size_t>(k)]);
    const std::array<Vector2, 3> string{Vector2{x, y - 26}, {x + 6, y - 60}, {x - 4, kSide * 0.2f}};
    rc.DrawPolyline(string, 2, Color::FromHex(0x2B2B3A), Color::FromHex(0x2B2B3A));
  }
}

void PaintPulse(RenderContext& rc, int frame, int count) {
  const float t = Phase(frame, count);
  rc.FillRect({0, 0, kSide, kSide}, Color::FromHex(0xFDEFE6));
  const float radius = kSide * (0.2f + 0.08f * std::sin(t * kTau));
  rc.FillCircle({kSide / 2, kSide / 2}, radius, Color::FromHex(0xFF7A93));
}

}  // namespace

std::shared_ptr<VideoClip> MakePromoClip(const std::string& style) {
  void (*paint)(RenderContext&, int, int) = &PaintPulse;
  if (style == "ripples") {
    paint = &PaintRipples;
  } else if (style == "maze") {
    paint = &PaintMaze;
  } else if (style == "kites") {
    paint = &PaintKites;
  } else {
    Log::Warning("promoted game clip \"" + style + "\" is unknown; a plain clip plays instead");
  }
  return VideoClip::Generate(kPromoClipSize, kPromoClipSize, kPromoClipFrames, kPromoClipFrameRate, paint,
                             style.empty() ? "pulse" : style);
}

}  // namespace dm
