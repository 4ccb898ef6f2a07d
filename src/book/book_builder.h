// Builds the page-turn book (panel, four page slots, two masks, two shadows) under an overlay
// canvas, so a scene can place it in front of its screen with one call.
//
//   BookParts book = BuildBook(engine, hudCanvasObject, BookOptions{});
//   book.flip->FlipRightPage();   // the whole screen curls over to the left
//
// The right page covers the page size (the screen by default) with its lower-left corner at the
// parent's left-middle anchor offset down by half a page, i.e. the screen when the parent is the
// canvas itself. Sizes are taken from the screen when the book is built; a screen-sized book
// (no pageSize) follows later screen sizes between turns (BookScreenFit).
#pragma once

#include "book/book_infinity.h"
#include "book/stage_flip.h"
#include "platform/render/geometry.h"
#include "platform/render/sprite.h"

namespace dm {

class Engine;
class Image;

struct BookOptions {
  // False for the game: a pointer resting on the screen must not pull an automatic turn.
  bool interactable = false;
  bool enableShadowEffect = true;
  Vector2 pageSize{};                           // canvas units; zero: the whole screen
  Color backColor = Color::FromHex(0xFBF6EC);   // the curled back of the turning page
  Sprite backSprite;                            // optional picture on the curled back
  Color beneathColor = Color::Clear();          // clear: the live screen shows beneath the page
  float shadowStrength = 0.5f;                  // darkest alpha of the fold shadow
  float pageFlipTime = 1.0f;
  int animationFramesCount = 40;
};

struct BookParts {
  Ref<SceneObject> panel;
  Ref<BookInfinity> book;
  Ref<StageFlip> flip;
  Ref<Image> face;  // the turning page's face, showing the screen capture
};

// `parent` should sit under an overlay canvas (world units are screen pixels).
BookParts BuildBook(Engine& engine, SceneObject* parent, const BookOptions& options);

}  // namespace dm
