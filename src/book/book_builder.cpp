// Scene objects of the page-turn book and the fold shadow's gradient.
#include "book/book_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "book/book_screen_fit.h"
#include "book/fold_shadow_band.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/screen.h"

namespace dm {
namespace {

// The fold shadow fades in over this share of the shadow's width next to the fold. Only that band is
// drawn: a fill costs for every pixel it covers, transparent or not.
constexpr float kShadowBand = 0.20f;

SceneObject* Node(Engine& engine, SceneObject* parent, const char* name, Vector2 pivot, Vector2 size,
                  Vector2 position) {
  SceneObject* o = engine.CreateObject(name, parent);
  o->Transform().Place({0.5f, 0.5f}, size, position, pivot);
  return o;
}

// Book graphics never take pointer events: the game beneath stays playable.
Image* Picture(SceneObject* o, Color color) {
  Image* image = o->AddComponent<Image>();
  image->SetColor(color);
  image->SetRaycastTarget(false);
  return image;
}

BookPage* Page(SceneObject* o, Color color) {
  BookPage* page = o->AddComponent<BookPage>();
  page->Page = o;
  page->Image = Picture(o, color);
  return page;
}

Image* Clip(SceneObject* o) {
  Image* image = Picture(o, Color::White());
  o->AddComponent<Mask>()->SetShowMaskGraphic(false);
  return image;
}

// The shadow object the book moves and shows draws nothing itself; its band along the fold side
// (the right edge, or the left one for the mirrored turn) carries the gradient.
Image* FoldShadow(Engine& engine, SceneObject* o, float strength, bool foldOnTheRight) {
  Image* image = Picture(o, Color::Clear());
  SceneObject* band = engine.CreateObject(o->Name() + "Band", o);
  RectTransform& t = band->Transform();
  if (foldOnTheRight) {
    t.SetAnchors({1 - kShadowBand, 0}, {1, 1});
  } else {
    t.SetAnchors({0, 0}, {kShadowBand, 1});
  }
  t.SetSizeDelta({0, 0});
  t.SetAnchoredPosition({0, 0});
  FoldShadowBand* gradient = band->AddComponent<FoldShadowBand>();
  gradient->strength = strength;
  gradient->darkOnTheRight = foldOnTheRight;
  gradient->SetRaycastTarget(false);
  o->SetActive(false);
  return image;
}

}  // namespace

BookParts BuildBook(Engine& engine, SceneObject* parent, const BookOptions& options) {
  CreationBatch batch(engine);
  Canvas* canvas = parent ? Canvas::RootCanvasOf(parent) : nullptr;
  if (!canvas || canvas->Mode() != RenderMode::Overlay) {
    Log::Warning("BuildBook: the book is not under an overlay canvas; its geometry assumes screen pixels");
  }
  const float s = canvas ? canvas->ScaleFactor() : 1.0f;
  Vector2 page = options.pageSize;
  if (!(page.x > 0) || !(page.y > 0)) page = Screen::Size() / s;
  const Vector2 bottom{0, -page.y / 2};

  SceneObject* panel = engine.CreateObject("BookPanel", parent);
  // One device pixel wider than two pages: the spine's column.
  panel->Transform().Place({0, 0.5f}, {2 * page.x + 1 / s, page.y}, {0, 0});

  // Children in drawing order: the left page's back, the page beneath, then the two masks.
  BookPage* leftNext = Page(Node(engine, panel, "LeftNext", {1, 0}, page, bottom), options.beneathColor);
  BookPage* rightNext = Page(Node(engine, panel, "RightNext", {0, 0}, page, bottom), options.beneathColor);
  Image* clipping = Clip(Node(engine, panel, "ClippingPlane", {1, 0.35f}, page, bottom));
  Image* nextClip = Clip(Node(engine, panel, "NextPageClip", {0, 0.12f}, page, bottom));
  BookPage* left = Page(Node(engine, panel, "Left", {0, 0}, page, bottom), Color::White());
  BookPage* right = Page(Node(engine, panel, "Right", {0, 0}, page, bottom), options.backColor);
  if (!options.backSprite.IsEmpty()) right->Image->SetSprite(options.backSprite);

  const float strength = std::clamp(options.shadowStrength, 0.0f, 1.0f);
  Image* shadow = FoldShadow(engine, Node(engine, panel, "Shadow", {1, 0.12f}, page, bottom), strength, true);
  Image* shadowLtr = FoldShadow(engine, Node(engine, panel, "ShadowLTR", {0, 0.12f}, page, bottom), strength, false);

  BookInfinity* book = panel->AddComponent<BookInfinity>();
  book->canvas = canvas;
  book->SetBookPanel(panel);
  book->interactable = options.interactable;
  book->enableShadowEffect = options.enableShadowEffect;
  book->ClippingPlane = clipping;
  book->NextPageClip = nextClip;
  book->Shadow = shadow;
  book->ShadowLTR = shadowLtr;
  book->Left = left;
  book->LeftNext = leftNext;
  book->Right = right;
  book->RightNext = rightNext;

  StageFlip* flip = panel->AddComponent<StageFlip>();
  flip->ControledBook = book;
  flip->PageFlipTime = options.pageFlipTime;
  flip->AnimationFramesCount = options.animationFramesCount;

  if (!(options.pageSize.x > 0) || !(options.pageSize.y > 0)) {
    // A screen-sized book follows the screen when the window is resized.
    BookScreenFit* fit = panel->AddComponent<BookScreenFit>();
    fit->book = book;
    fit->flip = flip;
    fit->canvas = canvas;
  }

  BookParts parts;
  parts.panel = panel;
  parts.book = book;
  parts.flip = flip;
  parts.face = left->Image;
  return parts;
}

}  // namespace dm
