// Picture loading: SVG parsed once, rasterised once per size, PNG decoded once, failures shown.
#include "platform/render/image_cache.h"

#include <gtest/gtest.h>

#include "pixel_helpers.h"
#include "platform/log.h"
#include "platform/render/render_context.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

using test::At;
using test::ColorNear;

class ImageCacheTest : public ::testing::Test {
 protected:
  ImageCacheTest() : fb(200, 200) {
    fb.Clear(Color::White());
    svgPath = (dir / "pic.svg").string();
    test::WriteFile(svgPath, test::TestSvg());
  }
  void Draw(const Sprite& s, const Rect& r, const Matrix2D& t = Matrix2D::Identity()) {
    RenderContext rc(fb, cache);
    rc.PushTransform(t);
    rc.DrawSprite(s, r);
  }
  test::TempDir dir;
  std::string svgPath;
  Framebuffer fb;
  ImageCache cache;
};

TEST_F(ImageCacheTest, SvgIsDrawnUprightAndStretched) {
  const Sprite s = Sprite::FromAsset(cache.Load(svgPath));
  EXPECT_EQ(s.image->Kind(), ImageKind::Svg);
  EXPECT_EQ(s.PixelSize(), (Vector2{100, 100}));
  Draw(s, {0, 0, 200, 100});  // 2:1 stretch of a square picture
  EXPECT_TRUE(ColorNear(At(fb, 10, 95), Color::Green()));   // the SVG's top-left is the rect's top-left
  EXPECT_TRUE(ColorNear(At(fb, 10, 10), Color::Red()));
  EXPECT_TRUE(ColorNear(At(fb, 190, 50), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 90, 50), Color::Red()));    // halves follow the stretch
  EXPECT_TRUE(ColorNear(At(fb, 110, 50), Color::Blue()));
  EXPECT_TRUE(ColorNear(At(fb, 100, 150), Color::White()));
}

TEST_F(ImageCacheTest, SvgIsParsedOnceAndRasterisedOncePerSize) {
  const Sprite a = Sprite::FromAsset(cache.Load(svgPath));
  const Sprite b = Sprite::FromAsset(cache.Load(svgPath));
  EXPECT_EQ(a.image, b.image);
  for (int frame = 0; frame < 5; ++frame) Draw(a, {10, 10, 64, 64});
  Draw(b, {100, 100, 64, 64});  // same size elsewhere: same raster
  EXPECT_EQ(cache.GetStats().svgParses, 1);
  EXPECT_EQ(cache.GetStats().rasterisations, 1);
  Draw(a, {0, 0, 32, 32});
  Draw(a, {0, 0, 16, 16}, Matrix2D::Scaling(2, 2));  // 32 device pixels again
  EXPECT_EQ(cache.GetStats().rasterisations, 2);
  Draw(a, {0, 0, 32, 32}, Matrix2D::Rotation(30));  // rotation keeps the size
  EXPECT_EQ(cache.GetStats().rasterisations, 2);
  EXPECT_EQ(cache.GetStats().svgParses, 1);
}

TEST_F(ImageCacheTest, TintedCopiesAreCachedPerTint) {
  const Sprite s = Sprite::FromAsset(cache.Load(svgPath));
  for (int i = 0; i < 3; ++i) {
    RenderContext rc(fb, cache);
    rc.DrawSprite(s, {0, 0, 100, 100}, Color(0.5f, 0.5f, 0.5f, 1));
  }
  EXPECT_EQ(cache.GetStats().tints, 1);
  EXPECT_TRUE(ColorNear(At(fb, 10, 10), Color(0.5f, 0, 0)));
  {
    RenderContext rc(fb, cache);
    rc.DrawSprite(s, {0, 0, 100, 100}, Color(1, 1, 1, 0.5f));  // alpha only: no copy
  }
  EXPECT_EQ(cache.GetStats().tints, 1);
}

TEST_F(ImageCacheTest, PngIsDecodedOnceAndScaled) {
  // Make a PNG by saving a framebuffer: left half black, right half transparent.
  Framebuffer src(20, 10);
  src.Clear(Color::Clear());
  {
    RenderContext rc(src, cache);
    rc.FillRect({0, 0, 10, 10}, Color::Black());
  }
  const std::string png = (dir / "half.png").string();
  ASSERT_TRUE(src.SavePng(png));
  const Sprite s = Sprite::FromAsset(cache.Load(png));
  EXPECT_EQ(s.image->Kind(), ImageKind::Png);
  EXPECT_EQ(s.PixelSize(), (Vector2{20, 10}));
  Draw(s, {0, 0, 200, 100});
  Draw(Sprite::FromAsset(cache.Load(png)), {0, 0, 200, 100});
  EXPECT_EQ(cache.GetStats().pngDecodes, 1);
  EXPECT_TRUE(ColorNear(At(fb, 50, 50), Color::Black()));
  EXPECT_TRUE(ColorNear(At(fb, 150, 50), Color::White()));
}

TEST_F(ImageCacheTest, MissingOrBrokenFileGivesPlaceholderAndOneErrorLine) {
  const std::string broken = (dir / "broken.svg").string();
  test::WriteFile(broken, "<svg this is not xml");
  const std::string badPng = (dir / "bad.png").string();
  test::WriteFile(badPng, "not a png");
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {{(dir / "missing.svg").string(), "Image not found: "},
                        {broken, "Could not load image "},
                        {badPng, "Could not load image "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedLogCapture log;
    fb.Clear(Color::White());
    const Sprite s = Sprite::FromAsset(cache.Load(c.path));
    ASSERT_TRUE(s.IsPlaceholder());
    for (int i = 0; i < 3; ++i) Draw(Sprite::FromAsset(cache.Load(c.path)), {0, 0, 64, 64});
    EXPECT_EQ(log.Count(std::string(c.message) + c.path), 1);
    EXPECT_EQ(log.Sink().Lines().size(), 1u);
    EXPECT_EQ(log.Sink().Lines()[0].level, LogLevel::Error);
    // Checker of magenta and black: the top-left cell is magenta, its neighbours black.
    EXPECT_TRUE(ColorNear(At(fb, 3, 60), Color::Magenta()));
    EXPECT_TRUE(ColorNear(At(fb, 11, 60), Color::Black()));
    EXPECT_TRUE(ColorNear(At(fb, 3, 52), Color::Black()));
  }
}

TEST_F(ImageCacheTest, BudgetEvictsLeastRecentlyUsedRasters) {
  const auto asset = cache.Load(svgPath);
  cache.SetBudgetBytes(100 * 100 * 4 * 2);  // room for two 100×100 rasters
  asset->RasterAt(100, 100);
  asset->RasterAt(100, 99);
  asset->RasterAt(100, 100);                 // touch the first again
  asset->RasterAt(99, 100);                  // third: evicts (100, 99)
  EXPECT_LE(cache.RasterBytes(), std::size_t(100 * 100 * 4 * 2));
  EXPECT_EQ(cache.GetStats().rasterisations, 3);
  asset->RasterAt(100, 100);                 // still cached
  EXPECT_EQ(cache.GetStats().rasterisations, 3);
  asset->RasterAt(100, 99);                  // was evicted: made again
  EXPECT_EQ(cache.GetStats().rasterisations, 4);
}

// A picture whose rasters were all evicted is forgotten with its parsed document unless a sprite
// still holds it; memory then follows what is shown, not every picture ever seen.
TEST_F(ImageCacheTest, EvictingAPicturesLastRasterForgetsItUnlessASpriteHoldsIt) {
  const std::string otherPath = (dir / "other.svg").string();
  test::WriteFile(otherPath, test::TestSvg());
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held by a sprite" : "held by nobody");
    cache.Reset();
    cache.SetBudgetBytes(100 * 100 * 4);  // one 100×100 raster
    Sprite sprite = Sprite::FromAsset(cache.Load(svgPath));
    sprite.image->RasterAt(100, 100);
    if (!held) sprite = Sprite{};
    cache.Load(otherPath)->RasterAt(100, 100);  // pushes the first picture's raster out
    EXPECT_LE(cache.RasterBytes(), std::size_t(100 * 100 * 4));
    const auto again = cache.Load(svgPath);
    EXPECT_EQ(cache.GetStats().svgParses, held ? 2 : 3);
    if (held) {
      EXPECT_EQ(again, sprite.image);
    }
  }
}

TEST_F(ImageCacheTest, TheDefaultBudgetHoldsTwoStagesOfFullSizePicturesAndNoMore) {
  // Before and after pictures of the current and the next stage at 1080 px wide, with room for the UI.
  const std::size_t stagePictures = std::size_t(4) * 1000 * 1000 * 4;
  EXPECT_GE(ImageCache::kDefaultBudgetBytes, stagePictures + (std::size_t(8) << 20));
  EXPECT_LE(ImageCache::kDefaultBudgetBytes, std::size_t(64) << 20);
  EXPECT_EQ(ImageCache().BudgetBytes(), ImageCache::kDefaultBudgetBytes);
}

TEST_F(ImageCacheTest, EvictedPngIsDecodedAgainWhenNeeded) {
  Framebuffer src(50, 50);
  src.Clear(Color::Blue());
  const std::string png = (dir / "blue.png").string();
  ASSERT_TRUE(src.SavePng(png));
  const auto asset = cache.Load(png);
  EXPECT_EQ(cache.GetStats().pngDecodes, 1);
  cache.SetBudgetBytes(50 * 50 * 4);  // only one raster fits
  asset->RasterAt(20, 20);             // pushes the decoded picture out
  EXPECT_EQ(cache.GetStats().pngDecodes, 1);
  const Raster native = asset->RasterAt(50, 50);
  EXPECT_EQ(cache.GetStats().pngDecodes, 2);
  cache.SetBudgetBytes(std::size_t(64) << 20);
  Draw(Sprite::FromAsset(asset), {0, 0, 50, 50});
  EXPECT_TRUE(ColorNear(At(fb, 25, 25), Color::Blue()));
  EXPECT_EQ(native.width, 50);
}

TEST_F(ImageCacheTest, EquivalentPathsShareOneAsset) {
  const std::string dotted = (dir.Path() / "." / "pic.svg").string();
  EXPECT_EQ(cache.Load(dotted), cache.Load(svgPath));
  EXPECT_EQ(cache.GetStats().svgParses, 1);
}

TEST_F(ImageCacheTest, SpritesOutliveTheirCache) {
  Sprite s;
  {
    ImageCache local;
    s = Sprite::FromAsset(local.Load(svgPath));
  }
  RenderContext rc(fb, cache);
  rc.DrawSprite(s, {0, 0, 100, 100});
  EXPECT_TRUE(ColorNear(At(fb, 10, 10), Color::Red()));
}

}  // namespace
}  // namespace dm
