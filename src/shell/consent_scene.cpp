// Building the consent screen: the pastel background that takes every press, a paper card with the
// notice, the two legal links and the accept button.
#include "shell/consent_scene.h"

#include <tuple>

#include "platform/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "shell/gdpr_manager.h"

namespace dm {
namespace {

// Above every popup of the stage screen (the rating card is 55), below the ad overlays (which never
// load before consent).
constexpr int kConsentSortOrder = 60;
constexpr float kCardWidth = 900;
constexpr float kCardHeight = 1260;
constexpr float kLinkWidth = 700;
constexpr float kLinkHeight = 130;
const Color kLinkFace = Color::FromHex(0xEAF6FD);
const Color kLinkInk = Color::FromHex(0x2F6F99);
const Color kSoftText = Color::FromHex(0x6B6B80);

struct Texts {
  const char* title;
  const char* body;
  const char* terms;
  const char* privacy;
  const char* ok;
};

Texts TextsFor(bool japanese) {
  if (japanese) {
    return {"はじめる前に",
            "Doodlemereを無料で遊べるように、\nプレイの分析と広告の表示を行います。\n"
            "「OK」をタップすると、\n利用規約とプライバシーポリシーに\n同意したことになります。",
            "利用規約", "プライバシーポリシー", "OK"};
  }
  return {"Before you play",
          "To keep Doodlemere free, we measure how the game is played and show ads.\n"
          "By tapping OK you agree to our Terms of Use and Privacy Policy.",
          "Terms of Use", "Privacy Policy", "OK"};
}

// A light pill with dark-blue ink: a link, plainly lesser than the accept button.
Button* BuildLink(SceneKit& kit, SceneObject* card, const char* name, float y, const char* label, const char* icon) {
  Button* link = kit.PillButton(card, name, {0.5f, 0}, {kLinkWidth, kLinkHeight}, {0, y}, kLinkFace,
                                {label, icon});
  if (Text* text = link->Owner().GetComponentInChildren<Text>(true)) text->SetColor(kLinkInk);
  return link;
}

}  // namespace

GDPRManager* BuildConsentScene(SceneKit& kit, const Settings& settings, bool japanese) {
  const Texts texts = TextsFor(japanese);
  SceneObject* root = kit.Root("ConsentScreen", CanvasKind::Overlay, SortOrder{kConsentSortOrder});
  // The gate first: its Start must run before that of anything it holds back.
  auto* gate = root->AddComponent<GDPRManager>();
  gate->TermsOfUseURL = settings.TermsOfUseUrl();
  gate->PrivacyPolicyURL = settings.PrivacyPolicyUrl();

  // Opaque and taking every press: the stage screen waiting beneath can be neither seen nor touched.
  kit.Panel(kit.Stretched(root, "Background"), palette::kBackground, {.raycast = Raycast::On});
  for (const auto& [x, y, r] : {std::tuple{-420.f, 820.f, 110.f}, {430.f, 700.f, 70.f}, {-400.f, -760.f, 80.f},
                                {420.f, -840.f, 120.f}}) {
    kit.Panel(kit.Node(root, "Dot", {0.5f, 0.5f}, {2 * r, 2 * r}, {x, y}), palette::kBackgroundDots,
              {.cornerRadius = r});
  }

  SceneObject* card = kit.Node(root, "Card", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, 0});
  kit.Panel(kit.Node(card, "Shadow", {0.5f, 0.5f}, {kCardWidth, kCardHeight}, {0, -14}), palette::kShadow,
            {.cornerRadius = 56});
  kit.Panel(kit.Stretched(card, "Paper"), palette::kPaper, {.cornerRadius = 56});
  kit.Picture(kit.Node(card, "Icon", {0.5f, 1}, {170, 170}, {0, -140}), "ui/consent/shield.svg");
  kit.Label(kit.Node(card, "Title", {0.5f, 1}, {kCardWidth - 120, 110}, {0, -290}), texts.title,
            {.size = 68, .wrap = TextWrap::SingleLine, .minSize = 44});
  kit.Label(kit.Node(card, "Body", {0.5f, 1}, {kCardWidth - 140, 340}, {0, -530}), texts.body,
            {.size = 42, .color = kSoftText, .weight = FontWeight::Regular, .minSize = 30});

  Button* terms = BuildLink(kit, card, "BtnTerms", 500, texts.terms, "ui/consent/terms.svg");
  Button* privacy = BuildLink(kit, card, "BtnPrivacy", 350, texts.privacy, "ui/lock.svg");
  Button* ok = kit.PillButton(card, "BtnConsentOK", {0.5f, 0}, {560, 170}, {0, 150}, palette::kNext,
                              {texts.ok, "ui/check.svg"});

  const Ref<GDPRManager> bound(gate);
  ok->onClick.AddListener([bound] {
    if (GDPRManager* live = bound.Get()) live->OKOnClick();
  });
  terms->onClick.AddListener([bound] {
    if (GDPRManager* live = bound.Get()) live->TermsOfUseOnClick();
  });
  privacy->onClick.AddListener([bound] {
    if (GDPRManager* live = bound.Get()) live->PrivacyPolicyOnClick();
  });
  return gate;
}

}  // namespace dm
