// Layout and timing of the simulated full-screen ad.
#include "platform/services/simulated_ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace dm {
namespace {

// Shows one full-screen ad and drives it by engine time. Open stamps the start time, builds the
// widgets, fills in the countdown and registers for the back action, in that order, because Build
// already asks IsClosable, which reads the stamp. From then on Update runs the clock: it reveals
// the close button once the delay is over and pays the reward once. The button and the back action
// both end in Close, which removes the view before telling the listener.
const Color kBackdrop = Color::FromHex(0x1E1C26);
const Color kInk = Color::FromHex(0x2B2B3A);
const Color kPaper = Color::FromHex(0xFFFFFF);
const Color kPlay = Color::FromHex(0x5CC98A);
const Color kCloseFace{1, 1, 1, 0.92f};

}  // namespace

SimulatedAdOverlay::SimulatedAdOverlay(FullscreenAdKind kind, FullscreenAdTiming timing,
                                       FullscreenAdCallbacks callbacks)
    : _kind(kind), _timing(timing), _callbacks(std::move(callbacks)) {}

SimulatedAdOverlay* SimulatedAdOverlay::Open(Engine& engine, FullscreenAdKind kind, const AdCreative& creative,
                                             FullscreenAdTiming timing, FullscreenAdCallbacks callbacks) {
  SceneObject* root = ad_widgets::OverlayRoot(engine, kObjectName, kSortOrder);
  engine.MarkSurvivor(root);
  auto* overlay = root->AddComponent<SimulatedAdOverlay>(kind, timing, std::move(callbacks));
  overlay->_shownAt = engine.Time();
  overlay->Build(creative);
  overlay->RefreshCountdown();
  BackStack::Push(*overlay, [overlay] { overlay->OnBack(); });
  return overlay;
}

void SimulatedAdOverlay::Build(const AdCreative& creative) {
  Engine& engine = GetEngine();
  SceneObject* root = &Owner();
  // The backdrop covers the whole screen, letterbox included, and swallows every pointer event.
  ad_widgets::Panel(ad_widgets::Stretched(engine, root, "AdBackdrop"), kBackdrop, 0, true);

  SceneObject* card = ad_widgets::Node(engine, root, "AdCreative", {0.5f, 0.5f}, {880, 1240}, {0, -20});
  ad_widgets::Panel(card, creative.tint, 48, false);
  SceneObject* badge = ad_widgets::Node(engine, card, "AdBadge", {0, 1}, {96, 56}, {84, -64});
  ad_widgets::Panel(badge, Color{0, 0, 0, 0.55f}, 14, false);
  ad_widgets::Label(badge, "Ad", 32, kPaper, true);

  // A round "app icon" with the game's initial stands in for the store artwork.
  SceneObject* icon = ad_widgets::Node(engine, card, "AdIcon", {0.5f, 0.5f}, {300, 300}, {0, 290});
  ad_widgets::Panel(icon, kPaper, 72, false);
  ad_widgets::Label(ad_widgets::Stretched(engine, icon, "Initial"), creative.title.substr(0, 1), 180, kInk, true);
  ad_widgets::Label(ad_widgets::Node(engine, card, "AdTitle", {0.5f, 0.5f}, {780, 120}, {0, 40}), creative.title, 96,
                    kInk, true);
  ad_widgets::Label(ad_widgets::Node(engine, card, "AdTagline", {0.5f, 0.5f}, {760, 130}, {0, -110}),
                    "A new puzzle from the makers of Doodlemere", 44, kInk, false);
  Button* play = ad_widgets::RoundButton(engine, card, "AdPlay", {0.5f, 0.5f}, {560, 140}, {0, -330}, kPlay,
                                         "Play free", kPaper);
  // The listeners hold a Ref and test it, so a click delivered after the overlay is gone does
  // nothing. A tap on the creative only reports; it does not close the ad.
  Ref<SimulatedAdOverlay> self(this);
  play->onClick.AddListener([self] {
    if (self && self->_callbacks.onClicked) self->_callbacks.onClicked();
  });

  if (_kind == FullscreenAdKind::Rewarded) {
    SceneObject* pill = ad_widgets::Node(engine, root, "AdCountdown", {0.5f, 1}, {560, 96}, {0, -100});
    ad_widgets::Panel(pill, Color{0, 0, 0, 0.6f}, 48, false);
    SceneObject* text = ad_widgets::Stretched(engine, pill, "Label");
    ad_widgets::Label(text, "", 40, kPaper, true);
    // Set for rewarded ads only; for an interstitial the Ref stays empty, which is how
    // RefreshCountdown knows to do nothing.
    _countdown = text->GetComponent<Text>();
  }

  Button* close = ad_widgets::RoundButton(engine, root, kCloseButtonName, {1, 1}, {112, 112}, {-90, -100},
                                          kCloseFace, "×", kInk);
  close->onClick.AddListener([self] {
    if (self) self->Close();
  });
  _close = close;
  // With no close delay an interstitial offers the button at once; otherwise it starts hidden and
  // Update activates it.
  close->Owner().SetActive(IsClosable());
}

double SimulatedAdOverlay::Elapsed() const { return GetEngine().Time() - _shownAt; }

bool SimulatedAdOverlay::IsClosable() const {
  // A rewarded ad may be left at any moment (it then pays nothing); an interstitial makes the player wait.
  if (_kind == FullscreenAdKind::Rewarded) return true;
  // The small slack absorbs rounding in the time subtraction, so a 5 s delay that measures
  // 4.9999999999 counts as over.
  return Elapsed() + 1e-9 >= _timing.closeDelaySeconds;
}

void SimulatedAdOverlay::RefreshCountdown() {
  Text* text = _countdown.Get();
  if (!text) return;
  std::string shown = "Reward earned";
  if (!_rewarded) {
    const double left = std::max(0.0, _timing.rewardSeconds - Elapsed());
    // Rounds up, so 4.2 s left reads "5 s". Taking the slack off first keeps 3.0000000001 from
    // reading as 4.
    shown = "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s";
  }
  // Runs every frame, but the text changes about once a second, so it is set only when it differs.
  if (text->GetText() != shown) text->SetText(std::move(shown));
}

void SimulatedAdOverlay::Update() {
  if (_closed) return;
  if (Button* close = _close.Get(); close && !close->Owner().ActiveSelf() && IsClosable()) {
    close->Owner().SetActive(true);
  }
  if (_kind == FullscreenAdKind::Rewarded && !_rewarded && Elapsed() + 1e-9 >= _timing.rewardSeconds) {
    // Set before the callback runs, so the reward cannot be paid twice. Closing earlier makes
    // Update return at the top, and then nothing is paid.
    _rewarded = true;
    if (_callbacks.onReward) _callbacks.onReward();
  }
  RefreshCountdown();
}

// Does not test IsClosable itself: the hidden button and OnBack keep the player waiting, while a
// direct call closes at any time. A second call does nothing.
void SimulatedAdOverlay::Close() {
  if (_closed) return;
  _closed = true;
  BackStack::Remove(*this);
  // Gone before the close is reported, so a listener may show the next ad at once.
  auto onClosed = std::move(_callbacks.onClosed);
  // The callback sits in a local by now, because the member goes away with this object.
  Destroy(&Owner());
  if (onClosed) onClosed();
}

void SimulatedAdOverlay::OnBack() {
  // Back acts as the close button does, and only when that button is offered.
  if (IsClosable()) {
    Close();
  } else {
    // Too early to close, so the handler is registered again and the next back press comes here
    // too.
    BackStack::Push(*this, [this] { OnBack(); });
  }
}

}  // namespace dm
