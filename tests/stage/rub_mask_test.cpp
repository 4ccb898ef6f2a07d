// The soft mask that follows the eraser texture: where it covers, what a wipe does, and that following
// change by change leaves the same mask as reading the whole texture afresh.
#include <gtest/gtest.h>

#include <vector>

#include "stage/rub_mask.h"
#include "stage/texture_stamp.h"

namespace dm {
namespace {

// A texture is painted or wiped, a RubMask follows it, and the mask is then read back at chosen
// texels. Follow reports what it found since the last call: None, Painted after new paint, or
// Ended after a wipe. The tests read coverage only after Follow or Clear has run. A new placement
// also makes Follow redraw the mask, unless its marks have ended.
constexpr int kW = 400, kH = 300;
const Color kInk{0, 0, 0, 1};

// Texel (tx, ty) lands on device pixel (tx · scale, (kH − ty) · scale): y runs down on the device.
RubMask::Placement PlacementAt(float scale) {
  // At scale 0.5, texel (100, 150) lands on (50, 75), and the device area is 200 by 150 pixels.
  return {Matrix2D(scale, 0, 0, -scale, 0, float(kH) * scale),
          {0, 0, int(float(kW) * scale), int(float(kH) * scale)}};
}

void Rub(Texture& t, Vector2 from, Vector2 to) {
  StampEraserSegment(t, {from.x, from.y, 0}, {to.x, to.y, 0}, kInk, 10, 10);
  t.Apply();
}

// Uses the placement stored in the mask, not the one last passed to Follow, so ended marks are
// still found where they were drawn. Keep ty above 0: a ty of 0 maps to one row past the bottom.
std::uint8_t CoverageAtTexel(const RubMask& mask, float tx, float ty) {
  const Vector2 d = mask.GetPlacement().texelToDevice.Apply({tx, ty});
  return mask.Mask().At(int(d.x), int(d.y));
}

TEST(RubMaskTest, CoversASoftBandAroundThePaintAndNothingFarAway) {
  for (const float scale : {1.0f, 0.5f}) {
    Texture t(kW, kH);
    RubMask mask;
    EXPECT_EQ(mask.Follow(t, PlacementAt(scale)), RubMask::Change::None);
    Rub(t, {100, 150}, {250, 150});
    EXPECT_EQ(mask.Follow(t, PlacementAt(scale)), RubMask::Change::Painted);
    // Texels off the rub line, in texels: the brush reaches kBrushRadius past the painted band.
    const struct {
      // Both are plain texture coordinates. The line runs at y 150 from x 100 to 250: 20 texels
      // off it is fully covered, 40 off is the soft rim, and 65 or more is clear.
      float dx, dy;
      bool full, none;
    } probes[] = {{175, 150, true, false},  {175, 170, true, false}, {175, 130, true, false},
                  {175, 215, false, true}, {175, 85, false, true},  {330, 150, false, true},
                  {30, 150, false, true},  {175, 190, false, false}};
    for (const auto& p : probes) {
      const std::uint8_t c = CoverageAtTexel(mask, p.dx, p.dy);
      // -1 stands for the rim, where neither flag is set and any value strictly between 0 and 255
      // will do.
      const int expected = p.full ? 255 : p.none ? 0 : -1;
      if (expected >= 0) {
        EXPECT_EQ(int(c), expected) << scale << " at " << p.dx << "," << p.dy;
      } else {
        EXPECT_TRUE(c > 0 && c < 255) << "soft rim " << int(c) << " at scale " << scale;
      }
    }
    EXPECT_FALSE(mask.IsEmpty());
    EXPECT_EQ(mask.Follow(t, PlacementAt(scale)), RubMask::Change::None) << "nothing new, nothing to do";
  }
}

TEST(RubMaskTest, AWipeEndsTheMarksWhichStayUntilTheNextPaintOrAClear) {
  Texture t(kW, kH);
  RubMask mask;
  Rub(t, {100, 150}, {250, 150});
  mask.Follow(t, PlacementAt(1));
  t.Fill(Color::Clear());
  t.Apply();
  EXPECT_EQ(mask.Follow(t, PlacementAt(1)), RubMask::Change::Ended);
  EXPECT_EQ(CoverageAtTexel(mask, 175, 150), 255) << "left for the owner to fade";
  EXPECT_EQ(mask.Follow(t, PlacementAt(1)), RubMask::Change::None);
  // The texture is blank by now, so rebuilding for the new placement would wipe out the marks
  // still being faded.
  EXPECT_EQ(mask.Follow(t, PlacementAt(0.9f)), RubMask::Change::None) << "the picture moved while the marks fade";
  EXPECT_EQ(CoverageAtTexel(mask, 175, 150), 255) << "ended marks keep their place";
  // The new line is 110 texels from the old one, so its own band cannot reach the texel checked at
  // y 150.
  Rub(t, {100, 40}, {250, 40});
  EXPECT_EQ(mask.Follow(t, PlacementAt(1)), RubMask::Change::Painted);
  EXPECT_EQ(CoverageAtTexel(mask, 175, 150), 0) << "a new stroke starts from a clean mask";
  EXPECT_EQ(CoverageAtTexel(mask, 175, 40), 255);
  mask.Clear();
  EXPECT_TRUE(mask.IsEmpty());
  EXPECT_EQ(CoverageAtTexel(mask, 175, 40), 0);
}

TEST(RubMaskTest, FollowingEveryChangeGivesTheMaskThatReadingTheTextureAfreshGives) {
  // Segments drawn one apply at a time, as drag events do; the last case overflows the history.
  const std::vector<std::vector<Vector2>> paths = {
      {{60, 60}, {200, 90}, {340, 60}, {200, 240}},
      {{10, 10}, {390, 290}},
      {{50, 150}, {80, 150}, {110, 160}, {140, 150}, {170, 140}, {200, 150}, {230, 160}, {260, 150},
       {290, 140}, {320, 150}, {350, 160}, {380, 150}, {350, 120}, {320, 110}, {290, 120}, {260, 130},
       {230, 120}, {200, 110}, {170, 120}, {140, 130}, {110, 120}},
  };
  for (std::size_t k = 0; k < paths.size(); ++k) {
    Texture t(kW, kH);
    RubMask followed;
    followed.Follow(t, PlacementAt(0.75f));
    const auto& path = paths[k];
    for (std::size_t i = 1; i < path.size(); ++i) {
      Rub(t, path[i - 1], path[i]);
      // The third path has 20 segments: the mask follows once after the 19th and again after the
      // loop, so 19 changes pile up first. The other paths are followed after each segment.
      if (k != 2 || i % 19 == 0) followed.Follow(t, PlacementAt(0.75f));
    }
    followed.Follow(t, PlacementAt(0.75f));
    RubMask fresh;
    fresh.Follow(t, PlacementAt(0.75f));
    int differing = 0, covered = 0;
    for (int y = 0; y < fresh.Mask().Height(); ++y) {
      for (int x = 0; x < fresh.Mask().Width(); ++x) {
        differing += followed.Mask().At(x, y) != fresh.Mask().At(x, y);
        covered += fresh.Mask().At(x, y) > 0;
      }
    }
    EXPECT_EQ(differing, 0) << "path " << k;
    // Keeps two empty masks from passing as equal.
    EXPECT_GT(covered, 1000) << "path " << k;
    // Every covered pixel lies in one of the boxes the draw is limited to.
    const auto boxes = followed.CoveredBoxes();
    for (int y = 0; y < fresh.Mask().Height(); y += 3) {
      for (int x = 0; x < fresh.Mask().Width(); x += 3) {
        if (!fresh.Mask().At(x, y)) continue;
        bool inside = false;
        for (const DeviceBox& b : boxes) inside |= x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        ASSERT_TRUE(inside) << "path " << k << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(RubMaskTest, ANewPlacementRebuildsTheMaskAtTheNewScale) {
  Texture t(kW, kH);
  RubMask mask;
  Rub(t, {100, 150}, {250, 150});
  mask.Follow(t, PlacementAt(1));
  EXPECT_EQ(mask.Mask().Width(), kW);
  // The texture is unchanged, yet the answer is Painted because the mask is redrawn; texel (175,
  // 150) is now read at pixel (87, 75).
  EXPECT_EQ(mask.Follow(t, PlacementAt(0.5f)), RubMask::Change::Painted);
  EXPECT_EQ(mask.Mask().Width(), kW / 2);
  EXPECT_EQ(CoverageAtTexel(mask, 175, 150), 255);
  EXPECT_EQ(CoverageAtTexel(mask, 175, 215), 0);
}

}  // namespace
}  // namespace dm
