// Layout of the simulated banner.
#include "platform/services/simulated_ad_banner.h"

#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace dm {
namespace {

// Builds and updates the strip that stands in for a banner ad. Create makes a root object that
// outlives scene loads, builds the strip on it and leaves it hidden; the owner then fills it with
// ShowCreative and reveals it with SetVisible, in either order. The strip and the current card are
// held as weak references, so calls after the strip's destruction do nothing.
const Color kInk = Color::FromHex(0x2B2B3A);
const Color kPaper = Color::FromHex(0xFFFFFF);

}  // namespace

SimulatedAdBanner* SimulatedAdBanner::Create(Engine& engine, const Color& background) {
  SceneObject* root = ad_widgets::OverlayRoot(engine, kObjectName, kSortOrder);
  engine.MarkSurvivor(root);
  auto* banner = root->AddComponent<SimulatedAdBanner>();
  banner->Build(background);
  banner->SetVisible(false);
  return banner;
}

void SimulatedAdBanner::Build(const Color& background) {
  // The strip is anchored at the bottom centre and raised by half its height: with kHeight 140 its
  // centre lies at 70, so it spans 0 to 140.
  Engine& engine = GetEngine();
  // The strip takes taps on itself only; the rest of the screen stays the game's.
  SceneObject* strip = ad_widgets::Node(engine, &Owner(), "AdBannerStrip", {0.5f, 0}, {kWidth, kHeight},
                                        {0, kHeight / 2});
  ad_widgets::Panel(strip, background, 0, true);
  // The listener holds a weak reference and looks up onClicked at tap time, so the handler may be
  // assigned after Create has returned.
  Ref<SimulatedAdBanner> self(this);
  strip->AddComponent<Button>()->onClick.AddListener([self] {
    if (SimulatedAdBanner* banner = self.Get(); banner && banner->onClicked) banner->onClicked();
  });
  _strip = strip;
}

void SimulatedAdBanner::SetBackground(const Color& color) {
  if (SceneObject* strip = _strip.Get()) {
    if (auto* image = strip->GetComponent<Image>()) image->SetColor(color);
  }
}

void SimulatedAdBanner::ShowCreative(const AdCreative& creative) {
  SceneObject* strip = _strip.Get();
  if (!strip) return;
  // The previous card goes first, otherwise a second creative would be stacked on top of it.
  if (SceneObject* old = _creative.Get()) Destroy(old);
  Engine& engine = GetEngine();
  SceneObject* card = ad_widgets::Node(engine, strip, "AdBannerCreative", {0.5f, 0.5f}, {kWidth - 40, kHeight - 28},
                                       {0, 0});
  ad_widgets::Panel(card, creative.tint, 18, false);
  SceneObject* icon = ad_widgets::Node(engine, card, "Icon", {0, 0.5f}, {84, 84}, {62, 0});
  ad_widgets::Panel(icon, kPaper, 22, false);
  ad_widgets::Label(icon, creative.title.substr(0, 1), 54, kInk, true);
  // Offsets give a node's centre, so 130 + 300 puts the left edge of the 600-wide title at 130,
  // clear of the icon, which ends at 62 + 42 = 104.
  SceneObject* title = ad_widgets::Node(engine, card, "Title", {0, 0.5f}, {600, 80}, {130 + 300, 0});
  ad_widgets::Label(title, creative.title + " — play free", 42, kInk, true);
  title->GetComponent<Text>()->alignment = TextAnchor::MiddleLeft;
  SceneObject* badge = ad_widgets::Node(engine, card, "AdBadge", {1, 0.5f}, {84, 48}, {-70, 0});
  ad_widgets::Panel(badge, Color{0, 0, 0, 0.55f}, 12, false);
  ad_widgets::Label(badge, "Ad", 28, kPaper, true);
  _creative = card;
}

void SimulatedAdBanner::SetVisible(bool visible) {
  // Switches the strip rather than the root, and IsVisible reads that same flag.
  if (SceneObject* strip = _strip.Get()) strip->SetActive(visible);
}

bool SimulatedAdBanner::IsVisible() const {
  const SceneObject* strip = _strip.Get();
  return strip && strip->ActiveSelf();
}

}  // namespace dm
