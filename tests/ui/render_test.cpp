// The UI renderer, checked pixel by pixel: drawing order, canvases, masks clipping rotated
// content, raw images and UV rectangles, outlines, lines, text, and frame captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <memory>

#include "platform/render/framebuffer.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/mask.h"
#include "platform/ui/outline_effect.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

const Color kRed = Color::FromHex(0xE05050);
const Color kBlue = Color::FromHex(0x3060D0);
const Color kGreen = Color::FromHex(0x40B060);

class RenderTest : public UiFixture {
 protected:
  void SetUp() override {
    canvas = MakeCanvas();
    SceneObject* bg = Create("Background", &canvas->Owner());
    bg->Transform().Stretch();
    bg->AddComponent<Image>()->SetColor(kRed);
  }
  Image* AddImage(SceneObject* parent, const char* name, Vector2 size, Vector2 pos, Color color) {
    SceneObject* o = Create(name, parent);
    o->Transform().Place({0.5f, 0.5f}, size, pos);
    Image* image = o->AddComponent<Image>();
    image->SetColor(color);
    return image;
  }
  Color Pixel(int x, int y) { return ui.Renderer().Target().ReadPixelScreen(x, y); }
  void ExpectPixel(int x, int y, const Color& expected, float tolerance = 0.02f) {
    const Color c = Pixel(x, y);
    EXPECT_TRUE(c.Near(expected, tolerance))
        << "pixel (" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b << " " << c.a;
  }

  Canvas* canvas = nullptr;
};

TEST_F(RenderTest, SiblingsDrawInOrderOverTheBackground) {
  AddImage(&canvas->Owner(), "Blue", {200, 200}, {0, 0}, kBlue);
  AddImage(&canvas->Owner(), "Green", {200, 200}, {100, 0}, kGreen);  // overlaps Blue's right half
  Step();
  EXPECT_EQ(ui.Renderer().Target().Width(), 540);
  ExpectPixel(10, 10, kRed);
  ExpectPixel(240, 480, kBlue);   // Blue only
  ExpectPixel(300, 480, kGreen);  // both: the later sibling is on top
  ExpectPixel(330, 480, kGreen);
  ExpectPixel(380, 480, kRed);
  canvas->Owner().Find("Green")->SetAsFirstSibling();  // now drawn before the background
  Step();
  ExpectPixel(330, 480, kRed);
}

TEST_F(RenderTest, OverlayCanvasesDrawOverCameraCanvasesAndSortOrderWins) {
  Canvas* stage = MakeCanvas("Stage", RenderMode::Camera);
  SceneObject* pic = Create("Picture", &stage->Owner());
  pic->Transform().Place({0.5f, 0.5f}, {400, 400}, {0, 0});
  pic->AddComponent<Image>()->SetColor(kBlue);
  Step();
  ExpectPixel(270, 480, kRed);  // the overlay background covers the stage
  stage->SetSortOrder(1);
  Step();
  ExpectPixel(270, 480, kBlue);
  ExpectPixel(270 + 95, 480, kBlue);  // 400 reference px = 200 screen px wide
  ExpectPixel(270 + 105, 480, kRed);
}

TEST_F(RenderTest, MaskClipsRotatedContentToTheRotatedRectangle) {
  SceneObject* window = Create("Window", &canvas->Owner());
  window->Transform().Place({0.5f, 0.5f}, {200, 200}, {0, 400});  // screen square around (270, 680)
  window->Transform().SetLocalRotation(45);
  window->AddComponent<Image>()->SetColor(kBlue);
  window->AddComponent<Mask>()->SetShowMaskGraphic(false);
  Image* content = AddImage(window, "Content", {1000, 1000}, {0, 0}, kGreen);
  content->Transform().SetLocalRotation(-30);
  Step();
  ExpectPixel(270, 680, kGreen);
  ExpectPixel(270 + 60, 680, kGreen);  // along the diamond's axis, inside (half diagonal 70.7)
  ExpectPixel(270, 680 - 60, kGreen);
  ExpectPixel(270 + 45, 680 + 45, kRed);  // a corner of the unrotated box: outside the diamond
  ExpectPixel(270 + 80, 680, kRed);
  // With the mask graphic shown it is drawn beneath its content.
  window->GetComponent<Mask>()->SetShowMaskGraphic(true);
  content->Transform().SetLocalScale({0.1f, 0.1f, 1});
  Step();
  ExpectPixel(270, 680, kGreen);
  ExpectPixel(270 + 60, 680, kBlue);
}

TEST_F(RenderTest, NestedMasksIntersect) {
  SceneObject* a = Create("A", &canvas->Owner());
  a->Transform().Place({0.5f, 0.5f}, {200, 200}, {0, 0});  // screen x 220 … 320
  a->AddComponent<Image>();
  a->AddComponent<Mask>()->SetShowMaskGraphic(false);
  SceneObject* b = Create("B", a);
  b->Transform().Place({0.5f, 0.5f}, {200, 200}, {100, 0});  // screen x 270 … 370
  b->AddComponent<Image>();
  b->AddComponent<Mask>()->SetShowMaskGraphic(false);
  AddImage(b, "Fill", {2000, 2000}, {0, 0}, kGreen);
  Step();
  ExpectPixel(250, 480, kRed);
  ExpectPixel(295, 480, kGreen);
  ExpectPixel(345, 480, kRed);
}

TEST_F(RenderTest, RawImageShowsTexturePixelsWithTheLowerLeftOriginAndItsUvRect) {
  // Four 4 × 4 quadrants: blue lower-left, green lower-right, white upper-left, black upper-right.
  auto texture = std::make_shared<Texture>(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      texture->SetPixel(x, y, y < 4 ? (x < 4 ? kBlue : kGreen) : (x < 4 ? Color::White() : Color::Black()));
    }
  }
  texture->Apply();
  SceneObject* o = Create("Raw", &canvas->Owner());
  o->Transform().Place({0.5f, 0.5f}, {200, 200}, {0, 0});
  RawImage* raw = o->AddComponent<RawImage>();
  raw->SetTexture(texture);
  Step();
  ExpectPixel(240, 450, kBlue, 0.05f);
  ExpectPixel(300, 450, kGreen, 0.05f);
  ExpectPixel(240, 510, Color::White(), 0.05f);
  ExpectPixel(300, 510, Color::Black(), 0.05f);
  raw->uvRect = {0.5f, 0, 0.5f, 1};  // only the right column, stretched over the whole image
  Step();
  ExpectPixel(240, 450, kGreen, 0.05f);
  ExpectPixel(240, 510, Color::Black(), 0.05f);
}

TEST_F(RenderTest, ImageSpritesKeepTheirAspectMirrorThroughTheMaterialAndFill) {
  // An 8 × 8 picture: blue left half, green right half.
  auto texture = std::make_shared<Texture>(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, x < 4 ? kBlue : kGreen);
  }
  texture->Apply();
  Image* image = AddImage(&canvas->Owner(), "Picture", {400, 200}, {0, 0}, Color::White());  // 200 × 100 px
  image->SetSprite(Sprite::FromTexture(texture));
  image->preserveAspect = true;  // drawn 100 × 100 in the middle
  Step();
  ExpectPixel(180, 480, kRed);
  ExpectPixel(240, 480, kBlue, 0.05f);
  ExpectPixel(300, 480, kGreen, 0.05f);
  ExpectPixel(360, 480, kRed);
  image->SetMaterialFloat("_Flip", 1);
  Step();
  ExpectPixel(240, 480, kGreen, 0.05f);
  ExpectPixel(300, 480, kBlue, 0.05f);
  image->SetMaterialFloat("_Flip", 0);
  image->preserveAspect = false;
  image->fillMethod = Image::FillMethod::Horizontal;
  image->fillAmount = 0.5f;  // only the left half of the picture, over the left half of the image
  Step();
  ExpectPixel(200, 480, kBlue, 0.05f);
  ExpectPixel(300, 480, kRed);
}

TEST_F(RenderTest, OutlineDrawsAroundASolidImage) {
  Image* image = AddImage(&canvas->Owner(), "Card", {200, 200}, {0, 0}, kBlue);
  image->Owner().AddComponent<OutlineEffect>(Outline{Color::Black(), Vector2{8, -8}});
  Step();
  ExpectPixel(270, 480, kBlue);
  ExpectPixel(270 + 52, 480, Color::Black());  // 4 screen px beyond the 100 px image
  ExpectPixel(270 + 60, 480, kRed);
}

TEST_F(RenderTest, ShadowShowsBelowAnOpaqueRoundedCardOnly) {
  Image* card = AddImage(&canvas->Owner(), "Card", {400, 400}, {0, 0}, kBlue);  // screen y 380 … 580
  card->cornerRadius = 20;
  card->Owner().AddComponent<ShadowEffect>(Color::Black(), Vector2{0, -16});
  Step();
  ExpectPixel(270, 480, kBlue);
  ExpectPixel(270, 376, Color::Black());  // within 8 px below the card's bottom edge
  ExpectPixel(270, 368, kRed);
  ExpectPixel(270, 584, kRed);            // nothing above
}

// The band a shadow is cut to leaves the frame as a whole shadow drawn beneath the card would, up to
// the faint contribution under the card's anti-aliased side edges.
TEST_F(RenderTest, AShadowCutToItsVisibleBandLooksLikeTheWholeShadowBeneath) {
  struct Case {
    const char* name;
    Vector2 size;
    float radius;
    float drop;
  };
  const Case cases[] = {
      // Drops of whole screen pixels (the canvas halves units), as the stage screen's are at 1080 px.
      {"card", {300, 300}, 18, 14}, {"pill", {280, 90}, 45, 10}, {"circle", {90, 90}, 45, 10},
      {"square corners", {200, 120}, 0, 6}, {"deep drop", {160, 160}, 10, 30},
  };
  const Color shadow{0.17f, 0.17f, 0.23f, 0.12f};
  const Color paper = Color::White();
  if (getenv("NOCACHE")) ui.Renderer().SetLayerCaching(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* whole = AddImage(&canvas->Owner(), "WholeShadow", c.size, {0, -c.drop}, shadow);
    whole->cornerRadius = c.radius;
    Image* plain = AddImage(&canvas->Owner(), "Plain", c.size, {0, 0}, paper);
    plain->cornerRadius = c.radius;
    Step();
    Framebuffer reference(ui.Renderer().Target().Width(), ui.Renderer().Target().Height());
    std::memcpy(reference.Data(), ui.Renderer().Target().Data(), reference.SizeBytes());
    whole->Owner().SetActive(false);
    plain->Owner().SetActive(false);

    Image* card = AddImage(&canvas->Owner(), "Card", c.size, {0, 0}, paper);
    card->cornerRadius = c.radius;
    card->Owner().AddComponent<ShadowEffect>(shadow, Vector2{0, -c.drop});
    Step();
    float worst = 0;
    int wx = 0, wy = 0;
    const Framebuffer& fb = ui.Renderer().Target();
    for (int y = 0; y < fb.Height(); ++y) {
      for (int x = 0; x < fb.Width(); ++x) {
        const Color a = fb.ReadPixel(x, y), b = reference.ReadPixel(x, y);
        const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
        if (d > worst) { worst = d; wx = x; wy = y; }
      }
    }
    EXPECT_LE(worst, 3.0f / 255.0f) << wx << "," << wy << " of " << fb.Width() << "x" << fb.Height();
    card->Owner().SetActive(false);
  }
}

// A moving image drawn over a kept layer of the others: an image drawn after it that it passes under
// is redrawn with it each frame, one far away stays in the layer. Either way each frame equals a full
// redraw. `every` > 1 moves the image only on every n-th frame, as an animation in timed steps does.
TEST_F(RenderTest, AMovingImageAndWhatIsDrawnOverItAreDrawnOverTheKeptOnes) {
  struct Case {
    const char* name;
    float coverX;  // where the image drawn after the moving one stands
    int every;     // the image moves on every n-th frame
  };
  const Case cases[] = {{"cover far away", 400, 1}, {"cover on the path", 0, 1}, {"cover on the path, every other frame", 0, 2},
                        {"every third frame", 400, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image* moving = AddImage(&canvas->Owner(), "Moving", {60, 60}, {-200, 0}, kBlue);
    Image* cover = AddImage(&canvas->Owner(), "Cover", {120, 400}, {c.coverX, 0}, Color{0.2f, 0.8f, 0.3f, 0.6f});
    Image* still = AddImage(&canvas->Owner(), "Still", {40, 40}, {-400, 300}, kGreen);
    Framebuffer reference(1, 1);
    int overLayer = 0, mismatched = 0;
    for (int frame = 0; frame < 40; ++frame) {
      moving->Owner().Transform().SetAnchoredPosition({-200.0f + 10.0f * float(frame / c.every), 0});
      Step();
      ui.Renderer().DrawFullFrame(reference);
      const Framebuffer& fb = ui.Renderer().Target();
      if (std::memcmp(fb.Data(), reference.Data(), fb.SizeBytes()) != 0) ++mismatched;
      if (ui.Renderer().LastStats().fromLayer > 0) ++overLayer;
    }
    EXPECT_EQ(mismatched, 0);
    EXPECT_GE(overLayer, 35);
    moving->Owner().SetActive(false);
    cover->Owner().SetActive(false);
    still->Owner().SetActive(false);
  }
}

TEST_F(RenderTest, PicturesAtFractionalPositionsLandOnWholePixels) {
  // 0.5 screen px off the pixel grid: the edges are snapped, so edge pixels are fully covered.
  Image* a = AddImage(&canvas->Owner(), "A", {101, 101}, {0.5f, 0.5f}, kBlue);
  (void)a;
  Step();
  int partial = 0;
  for (int x = 240; x < 300; ++x) {
    const Color c = Pixel(x, 480);
    const bool pure = c.Near(kBlue, 0.01f) || c.Near(kRed, 0.01f);
    partial += pure ? 0 : 1;
  }
  EXPECT_EQ(partial, 0);
}

TEST_F(RenderTest, LineRendererDrawsThroughWorldPoints) {
  SceneObject* o = Create("Line", &canvas->Owner());
  LineRenderer* line = o->AddComponent<LineRenderer>();
  line->startColor = line->endColor = kGreen;
  line->width = 10;
  line->SetPositions({{100, 300, 0}, {440, 300, 0}});  // overlay world = screen pixels
  Step();
  ExpectPixel(270, 300, kGreen);
  ExpectPixel(270, 310, kRed);
  line->SetPositionCount(0);
  Step();
  ExpectPixel(270, 300, kRed);
}

TEST_F(RenderTest, TextDrawsInkInsideItsRectangle) {
  SceneObject* o = Create("Label", &canvas->Owner());
  o->Transform().Place({0.5f, 0.5f}, {600, 120}, {0, 0});
  Text* text = o->AddComponent<Text>("Day 3", 80);
  text->SetColor(Color::Black());
  text->bold = true;
  Step();
  int ink = 0;
  for (int x = 120; x < 420; x += 2) {
    for (int y = 450; y < 510; y += 2) ink += Pixel(x, y).r < 0.3f ? 1 : 0;
  }
  EXPECT_GT(ink, 30);
  text->SetText("");
  Step();
  ink = 0;
  for (int x = 120; x < 420; x += 2) ink += Pixel(x, 480).r < 0.3f ? 1 : 0;
  EXPECT_EQ(ink, 0);
}

TEST_F(RenderTest, InactiveAndCollapsedObjectsAreNotDrawn) {
  Image* a = AddImage(&canvas->Owner(), "A", {200, 200}, {0, 0}, kBlue);
  Image* b = AddImage(&canvas->Owner(), "B", {200, 200}, {0, 300}, kGreen);
  a->Owner().SetActive(false);
  b->Transform().SetLocalScale({0, 1, 1});
  Step();
  ExpectPixel(270, 480, kRed);
  ExpectPixel(270, 630, kRed);
}

class CaptureAtEndOfFrame : public Component {
 public:
  Routine Capture() {
    co_await EndOfFrame{};
    captured = FrameCapture::CaptureIntoTexture();
  }
  void Start() override { StartRoutine(Capture()); }
  std::shared_ptr<Texture> captured;
};

TEST_F(RenderTest, ScreenCaptureAtTheEndOfTheFrameHoldsThatFramesPixels) {
  AddImage(&canvas->Owner(), "Blue", {200, 200}, {0, 0}, kBlue);
  auto* capture = canvas->Owner().AddComponent<CaptureAtEndOfFrame>();
  Step();
  ASSERT_TRUE(capture->captured);
  EXPECT_EQ(capture->captured->Width(), 540);
  EXPECT_EQ(capture->captured->Height(), 960);
  EXPECT_TRUE(capture->captured->GetPixel(270, 480).Near(kBlue, 0.02f));
  EXPECT_TRUE(capture->captured->GetPixel(10, 10).Near(kRed, 0.02f));
}

TEST_F(RenderTest, RendererFollowsAnExternalTargetsSize) {
  Framebuffer window(720, 1280);
  ui.Renderer().SetTarget(&window);
  AddImage(&canvas->Owner(), "Blue", {200, 200}, {0, 0}, kBlue);
  Step();
  EXPECT_EQ(Screen::Width(), 720);
  EXPECT_TRUE(window.ReadPixelScreen(360, 640).Near(kBlue, 0.02f));
  EXPECT_TRUE(window.ReadPixelScreen(360 + 70, 640).Near(kRed, 0.02f));  // 200 units = 133 px
  ui.Renderer().SetTarget(nullptr);
}

}  // namespace
}  // namespace dm::test
