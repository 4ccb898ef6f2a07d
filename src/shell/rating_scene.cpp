// Building the rating panel: the always-active holder of the review routine, and beneath it the
// star card that the review dialog opens.
#include "shell/rating_scene.h"

#include <string>

#include "platform/services/services.h"
#include "platform/settings.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "shell/rating_panel.h"

namespace dm {
namespace {

// Above the other popups (skin present 40, settings 50), below the ad overlays.
constexpr int kRatingSortOrder = 55;
// The card must stay wider than the star row: five stars of 132 and four gaps of 24 take 756 of
// its 880 units, leaving 62 on either side.
constexpr float kCardWidth = 880;
constexpr float kCardHeight = 740;
constexpr int kStarCount = 5;
constexpr float kStarSize = 132;
constexpr float kStarGap = 24;

const Color kActiveStar = Color::FromHex(0xFFC94A);
const Color kInactiveStar = Color::FromHex(0xECE3DD);
const Color kSubmitTextOff{1, 1, 1, 0.55f};

// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned and copied freely.
struct Texts {
  const char* title;
  const char* prompt;
  const char* notNow;
  const char* submit;
};

Texts TextsFor(bool japanese) {
  if (japanese) return {"たのしんでいますか？", "星をタップして評価してね", "あとで", "送信"};
  return {"Enjoying Doodlemere?", "Tap a star to rate the game", "Not now", "Submit"};
}

std::vector<Ref<Button>> BuildStars(SceneKit& kit, SceneObject* card) {
  std::vector<Ref<Button>> stars;
  const float rowWidth = kStarCount * kStarSize + (kStarCount - 1) * kStarGap;
  for (int i = 0; i < kStarCount; ++i) {
    // Centres the row on the card. With a row width of 756, the first star sits at -378 + 66 =
    // -312 and each next one 156 further right: -312, -156, 0, 156, 312.
    const float x = -rowWidth / 2 + kStarSize / 2 + i * (kStarSize + kStarGap);
    SceneObject* star = kit.Node(card, "Star" + std::to_string(i + 1), {0.5f, 0.5f}, {kStarSize, kStarSize}, {x, 0});
    Image* image = kit.Picture(star, "ui/rating/star.svg", Raycast::On);
    image->SetColor(kInactiveStar);
    auto* button = star->AddComponent<Button>();
    button->SetTargetGraphic(image);
    stars.emplace_back(button);
  }
  return stars;
}

// Gives the review service a way to open this card. The callback holds a Ref and looks the panel
// up on every call, so it answers false once the panel is gone, or when OpenAsReviewPrompt()
// itself refuses.
void LendAsReviewDialog(RatingPanel* panel) {
  const Ref<RatingPanel> lent(panel);
  Services::Review().LendPrompt([lent](std::function<void()> onClosed) {
    RatingPanel* live = lent.Get();
    return live && live->OpenAsReviewPrompt(std::move(onClosed));
  });
}

}  // namespace

// Puts the RatingPanel component on the root and everything visible under the StarPanel child, so
// hiding the card leaves the component's own object active. The component's fields are filled in
// before the panel is lent out.
RatingPanel* BuildRatingScene(SceneKit& kit, const Settings& settings, bool japanese) {
  const Texts texts = TextsFor(japanese);
  SceneObject* root = kit.Root("RatingPanel", CanvasKind::Overlay, SortOrder{kRatingSortOrder});
  SceneObject* starPanel = kit.Stretched(root, "StarPanel");
  // The dim layer takes every press, so nothing behind the panel can be drawn on or tapped.
  kit.Panel(kit.Stretched(starPanel, "Dim"), Color{0.17f, 0.17f, 0.23f, 0.55f}, {.raycast = Raycast::On});
  SceneObject* card = kit.Node(starPanel, "Card", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, 0});
  kit.Panel(kit.Node(card, "Shadow", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, -14}), palette::kShadow,
            {.cornerRadius = 56});
  kit.Panel(kit.Stretched(card, "Paper"), palette::kPaper, {.cornerRadius = 56});
  // Offsets run down from the card's top edge: the title covers 65 to 175 and the prompt 180 to
  // 260, clear of the stars, which start at 304.
  kit.Label(kit.Node(card, "Title", {0.5f, 1}, {kCardWidth - 100, 110}, {0, -120}), texts.title,
            {.size = 64, .wrap = TextWrap::SingleLine, .minSize = 40});
  kit.Label(kit.Node(card, "Prompt", {0.5f, 1}, {kCardWidth - 100, 80}, {0, -220}), texts.prompt,
            {.size = 44, .weight = FontWeight::Regular, .wrap = TextWrap::SingleLine, .minSize = 30});

  auto* panel = root->AddComponent<RatingPanel>();
  panel->_stars = BuildStars(kit, card);
  // At 340 wide and centred on -200 and 200, the two buttons leave a gap of 60 between them.
  Button* notNow = kit.PillButton(card, "BtnRatingNotNow", {0.5f, 0}, {340, 140}, {-200, 130}, palette::kBarTrack,
                                  {texts.notNow});
  // Only this label is coloured here; the Submit label is recoloured by the panel whenever its
  // rating changes between none and some.
  if (Text* label = notNow->Owner().GetComponentInChildren<Text>(true)) label->SetColor(palette::kInk);
  Button* submit = kit.PillButton(card, "BtnRatingSubmit", {0.5f, 0}, {340, 140}, {200, 130}, palette::kNext,
                                  {texts.submit});
  panel->activeStarColor = kActiveStar;
  panel->deactiveStarColor = kInactiveStar;
  panel->_notNowBtn = notNow;
  panel->_submitBtn = submit;
  panel->activeSubmitColor = palette::kPaper;
  panel->deactiveSubmitColor = kSubmitTextOff;
  panel->andURL = settings.StorePage(StorePlatform::Android);
  panel->iOSURL = settings.StorePage(StorePlatform::Ios);
  panel->_supportEmail = settings.SupportEmail();
  // OpenAsReviewPrompt() returns false while this is empty, so it has to be set for the lent
  // dialog to open.
  panel->_starPanel = starPanel;

  // Back (Esc) closes the card like Not now.
  const Ref<RatingPanel> shown(panel);
  // Going through Hide() rather than deactivating the object directly also runs the pending
  // onClosed, so whoever opened the dialog learns that it was closed.
  starPanel->AddComponent<ClosablePanel>()->SetCloseAction([shown] {
    if (shown) shown->Hide();
  });
  starPanel->SetActive(false);
  LendAsReviewDialog(panel);
  return panel;
}

}  // namespace dm
