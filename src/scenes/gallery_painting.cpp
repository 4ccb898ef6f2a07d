// Builder of the gallery's painting sheet.
#include "scenes/gallery_painting.h"

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "stage/painter.h"

namespace dm {
namespace {

// Builds a drawing sheet once, up front, and afterwards only switches it on and off. The button on
// the page activates the sheet's root, Done deactivates it, and Flip runs the flip effect on a
// star. The sheet is a root of its own rather than a child of the page, so only its sort order
// puts it in front of the page.
Button* SheetButton(SceneKit& kit, SceneObject* parent, const std::string& name, const std::string& label,
                    Vector2 anchor, Vector2 position, const Color& color) {
  return kit.PillButton(parent, name, anchor, {260, 110}, position, color, {.label = label});
}

}  // namespace

void AddGalleryPainting(SceneKit& kit, SceneObject* page) {
  Button* open = SheetButton(kit, page, "BtnPaint", "Paint", {1, 1}, {-170, -95}, palette::kBadge);

  SceneObject* sheet = kit.Root("PaintingCanvas", CanvasKind::Overlay, SortOrder{5});
  Canvas* canvas = sheet->GetComponent<Canvas>();
  kit.Panel(kit.Stretched(sheet, "Paper"), Color{1, 0.99f, 0.97f, 0.96f});
  kit.Label(kit.Node(sheet, "PaintTitle", {0.5f, 1}, {900, 110}, {0, -110}), "Draw anything", {.size = 64});
  kit.Label(kit.Node(sheet, "PaintHint", {0.5f, 1}, {900, 70}, {0, -190}), "Your drawing stays until you leave",
            {.size = 36, .color = Color::FromHex(0x7A716B), .weight = FontWeight::Regular});

  // The painter covers the whole canvas: its texture has one texel per reference pixel.
  SceneObject* surface = kit.Stretched(sheet, "Painter");
  auto* paint = surface->AddComponent<Image>();
  paint->SetColor(palette::kInk);
  auto* painter = surface->AddComponent<Painter>();
  painter->_canvas = canvas;

  // The star and the two buttons are added after the stretched painter, so as later siblings they
  // lie in front of it and the buttons can still be tapped.
  SceneObject* flipped = kit.Node(sheet, "FlipStar", {0.5f, 0}, {200, 200}, {-200, 330});
  kit.Picture(flipped, "ui/star.svg");
  auto* flip = flipped->AddComponent<FlipTest>();
  flipped->SetActive(false);
  Button* flipButton = SheetButton(kit, sheet, "BtnFlip", "Flip", {0.5f, 0}, {150, 360}, palette::kHint);
  Button* done = SheetButton(kit, sheet, "BtnPaintDone", "Done", {0.5f, 0}, {150, 210}, palette::kNext);

  Ref<SceneObject> sheetRef = sheet;
  Ref<FlipTest> flipRef = flip;
  open->onClick.AddListener([sheetRef] { sheetRef->SetActive(true); });
  done->onClick.AddListener([sheetRef] { sheetRef->SetActive(false); });
  flipButton->onClick.AddListener([flipRef] { flipRef->Flip(); });
  // Hidden last, once everything is built and wired, so the gallery opens on its page.
  sheet->SetActive(false);
}

}  // namespace dm
