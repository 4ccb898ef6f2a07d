// "GameScene": the stage screen with its picture card, line drawer, captions, hint and Next buttons,
// and the long-lived managers.
#include "scenes/game_scene.h"

#include <cstdio>
#include <tuple>

#include "ads/ad_objects.h"
#include "analytics/analytics_event_sender.h"
#include "analytics/analytics_initializer.h"
#include "analytics/attribution_manager.h"
#include "analytics/progression_event_sender.h"
#include "book/book_builder.h"
#include "config/remote_config_data_store.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services/services.h"
#include "platform/anim/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/mask.h"
#include "platform/ui/outline_effect.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/text.h"
#include "present/present_bar_builder.h"
#include "present/present_progress.h"
#include "room/room_manager.h"
#include "room/room_scene.h"
#include "rewards/diamond_animator.h"
#include "rewards/total_coin_observer.h"
#include "scenes/coin_hud.h"
#include "scenes/consent_hold_back.h"
#include "scenes/loading_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/stage_caption.h"
#include "scenes/stage_picture_resolver.h"
#include "shell/consent_scene.h"
#include "shell/cross_promo_scene.h"
#include "shell/notification_manager.h"
#include "shell/offline_warning_scene.h"
#include "shell/rating_panel.h"
#include "shell/rating_scene.h"
#include "shell/settings_scene.h"
#include "shell/taptic_active_manager.h"
#include "skins/pen_skin_scene.h"
#include "skins/skin_get_panel.h"
#include "skins/skin_image_setter.h"
#include "stage/card_wobble.h"
#include "stage/eraser_reveal.h"
#include "stage/finger_nav.h"
#include "stage/guide_visibility.h"
#include "stage/hint_btn.h"
#include "stage/image_set.h"
#include "stage/line_drawer.h"
#include "stage/pop_in.h"
#include "stage/stage_manager.h"
#include "stage/stroke_ghost.h"
#include "stagelist/stage_list_manager.h"
#include "stagelist/stage_list_scene.h"

namespace dm {
namespace {

constexpr float kPictureLeft = kPictureCenterX - kPictureSize / 2;
constexpr float kPictureTop = kPictureCenterY + kPictureSize / 2;
// Above the HUD (10); popups and ad overlays that must cover a turning page sort higher.
constexpr int kBookSortOrder = 20;

Color InkOf(const StageDefinition& s) { return {s.inkColor[0], s.inkColor[1], s.inkColor[2], s.inkColor[3]}; }

// The stage screen's objects that the flow and the drawer are wired to.
struct StageScreen {
  SceneObject* canvasRoot = nullptr;
  Canvas* canvas = nullptr;
  SceneObject* picture = nullptr;
  SceneObject* areas = nullptr;
  SceneObject* guides = nullptr;
  SceneObject* hud = nullptr;
};

void AddManagers(Engine& engine) {
  engine.CreateObject("RemoteConfig")->AddComponent<RemoteConfigDataStore>();
  engine.CreateObject("AnalyticsInitializer")->AddComponent<AnalyticsInitializer>();
  engine.CreateObject("AnalyticsEventSender")->AddComponent<AnalyticsEventSender>();
  engine.CreateObject("ProgressionEventSender")->AddComponent<ProgressionEventSender>();
  engine.CreateObject("AttributionManager")->AddComponent<AttributionManager>();
  engine.CreateObject("NotificationManager")->AddComponent<NotificationManager>();
  AddAdvertisingObjects(engine, Services::GetSettings());
  AddInterstitialTimer(engine);
  engine.CreateObject("TotalCoinObserver")->AddComponent<TotalCoinObserver>();
  engine.CreateObject("TapticActiveManager")->AddComponent<TapticActiveManager>();
}

// A finger that circles the spot where the stroke belongs.
SceneObject* BuildGuide(SceneKit& kit, SceneObject* parent, const StageNav& nav, const std::string& name) {
  SceneObject* guide = kit.Node(parent, name, {0, 1}, {10, 10}, {nav.center.x, -nav.center.y});
  SceneObject* finger = kit.Node(guide, "Finger", {0.5f, 0.5f}, {112, 80}, {nav.radius, 0}, {0.92f, 0.5f});
  kit.Picture(finger, "ui/game/finger.svg");
  auto* nav_ = guide->AddComponent<FingerNav>();
  nav_->finger = finger;
  guide->AddComponent<GuideVisibility>()->finger = finger;
  guide->SetActive(false);
  return guide;
}

// Puts a pill button's label and its icon after it side by side, centred together on the button.
void CentreLabelAndIcon(SceneObject* button, float gap) {
  SceneObject* icon = button->Find("Icon");
  SceneObject* labelObject = button->Find("Label");
  Text* label = labelObject ? labelObject->GetComponent<Text>() : nullptr;
  if (!icon || !label) return;
  const float textWidth = label->PreferredSize().x;
  const float iconWidth = icon->Transform().SizeDelta().x;
  const float total = textWidth + gap + iconWidth;
  labelObject->Transform().SetSizeDelta({textWidth + 8, labelObject->Transform().SizeDelta().y});
  labelObject->Transform().SetAnchoredPosition({-total / 2 + textWidth / 2, 0});
  icon->Transform().SetAnchoredPosition({total / 2 - iconWidth / 2, 0});
}

ImageSetModel BuildStageModel(SceneKit& kit, const StageScreen& screen, const StageDefinition& s, bool japanese) {
  ImageSetModel model;
  model.Id = s.id;
  char name[32];
  std::snprintf(name, sizeof(name), "%03d", s.id);

  // The correct area: invisible, behind the drawer, on the "CorrectArea" layer.
  SceneObject* area = kit.Node(screen.areas, std::string("CorrectArea") + name, {0, 1},
                               {s.answerArea.w, s.answerArea.h},
                               {s.answerArea.x + s.answerArea.w / 2, -(s.answerArea.y + s.answerArea.h / 2)});
  area->Transform().SetLocalRotation(-s.answerArea.rotation);
  area->SetLayer(NameToLayer("CorrectArea"));
  model.AnswerArea = kit.Panel(area, Color{1, 1, 1, 0}, {.raycast = Raycast::On});
  area->SetActive(false);

  auto caption = [&](const std::string& objectName, const std::string& text) {
    SceneObject* telop = kit.Node(screen.canvasRoot, objectName, {0, 0}, kStageCaptionBox, kStageCaptionPosition);
    // One line at one size for every stage, so long captions never crowd the day label or the hint button.
    kit.Label(telop, text,
              {.size = kStageCaptionFontSize, .wrap = TextWrap::SingleLine, .minSize = kStageCaptionMinFontSize});
    telop->SetActive(false);
    return telop;
  };
  model.TelopBefore = caption(std::string("TelopBefore") + name, japanese ? s.captionBeforeJa : s.captionBefore);
  model.TelopAfter = caption(std::string("TelopAfter") + name, japanese ? s.captionAfterJa : s.captionAfter);

  if (!s.answerLine.empty()) {
    SceneObject* lineObject = kit.Stretched(screen.canvasRoot, std::string("AnswerLine") + name);
    Color hintInk = InkOf(s);
    hintInk.a = 0.45f;
    LineRenderer* line = kit.Line(lineObject, 16, hintInk);
    std::vector<Vector3> points;
    for (const Vector2& p : s.answerLine) points.push_back(PicturePointToWorld(p));
    line->SetPositions(points);
    model.AnswerLine = line;
    lineObject->SetActive(false);
  }
  if (s.nav) {
    model.Nav = BuildGuide(kit, screen.guides, *s.nav, std::string("Guide") + name);
    if (model.AnswerLine) model.Nav->GetComponent<GuideVisibility>()->_answerLine = &model.AnswerLine->Owner();
  }

  *model.DistanceRange = {s.distanceRange.Max, s.distanceRange.Min};
  *model.WidthRange = {s.widthRange.Max, s.widthRange.Min};
  *model.HeightRange = {s.heightRange.Max, s.heightRange.Min};
  model.inkColor = InkOf(s);
  model.IsEraserStage = s.isEraserStage;
  return model;
}

HintBtn* BuildHintButton(SceneKit& kit, SceneObject* hud, Ref<SceneObject>& head) {
  Button* button =
      kit.PillButton(hud, "BtnHint", {1, 1}, {180, 180}, {-140, -140}, palette::kHint, {.iconAsset = "ui/game/bulb.svg"});
  SceneObject* object = &button->Owner();
  // The badge hangs over the button's top-right corner but stays clear of the screen edge, also mid-shake.
  SceneObject* badge = kit.Node(object, "HintHead", {1, 1}, {120, 56}, {-56, -4});
  kit.Panel(badge, palette::kBadge, {.cornerRadius = 28});
  kit.Label(kit.Stretched(badge, "Label"), "FREE", {.size = 30, .color = palette::kPaper});
  badge->SetActive(false);
  head = badge;

  auto* animator = object->AddComponent<Animator>();
  AnimatorState normal;
  normal.name = HintBtn::NORMAL;
  normal.length = 1;
  normal.tracks.push_back({"", AnimatedProperty::LocalRotation, {{0, 0}, {1, 0}}});
  animator->AddState(normal);
  AnimatorState shake;
  shake.name = HintBtn::SHAKE;
  shake.length = 1.2f;
  shake.tracks.push_back(
      {"", AnimatedProperty::LocalRotation, {{0, 0}, {0.08f, 14}, {0.16f, -14}, {0.24f, 10}, {0.32f, -10}, {0.4f, 0}, {1.2f, 0}}});
  animator->AddState(shake);

  auto* hint = object->AddComponent<HintBtn>();
  hint->_btnHint = button;
  hint->_animator = animator;
  return hint;
}

void BuildGameScene(Engine& engine, const GameContent& content) {
  SceneKit kit{engine, content.assetDir};
  // The consent gate comes first, so it holds the game back before any of it starts.
  GDPRManager* consent = BuildConsentScene(kit, Services::GetSettings(), content.japanese);
  AddManagers(engine);

  StageScreen screen;
  screen.canvasRoot = kit.Root("StageCanvas", CanvasKind::Camera, SortOrder{0});
  screen.canvas = screen.canvasRoot->GetComponent<Canvas>();
  // Every dot lies wholly inside the 9:16 area, so a letterboxed screen shows no cut edge, and in the
  // free space between the pen and room buttons above the banner, never under the caption, the card,
  // the eraser caption or a button.
  for (const auto& [x, y, r] : {std::tuple{600.f, 240.f, 74.f}, {430.f, 150.f, 36.f}}) {
    kit.Panel(kit.Node(screen.canvasRoot, "Dot", {0, 0}, {2 * r, 2 * r}, {x, y}), palette::kBackgroundDots,
              {.cornerRadius = r});
  }
  // The opaque card draws its own shadow: only the band below it, where the shadow shows.
  SceneObject* card = kit.Node(screen.canvasRoot, "Card", {0, 0}, {1024, 1024}, {kPictureCenterX, kPictureCenterY});
  kit.Panel(card, palette::kPaper, {.cornerRadius = 36});
  card->AddComponent<ShadowEffect>(palette::kShadow, Vector2{0, -14});
  screen.picture = kit.Node(screen.canvasRoot, "Picture", {0, 0}, {kPictureSize, kPictureSize},
                            {kPictureCenterX, kPictureCenterY});
  SceneObject* stageParent = kit.Stretched(screen.picture, "StageParent");
  // On eraser stages the after picture shows through where the eraser rubbed: over the before
  // picture, under the guide, the hint line and the stroke.
  SceneObject* eraserMasked = kit.Stretched(screen.picture, "EraserMasked");
  auto* reveal = eraserMasked->AddComponent<EraserReveal>();
  eraserMasked->SetActive(false);
  screen.areas = kit.Stretched(screen.picture, "CorrectAreas");
  screen.guides = kit.Stretched(screen.picture, "Guides");

  SceneObject* hud = kit.Root("Hud", CanvasKind::Overlay, SortOrder{10});
  screen.hud = hud;

  // Confetti flies over the picture but under the captions, so the success caption stays readable.
  SceneObject* confetti = kit.Stretched(screen.canvasRoot, "Confetti");
  std::vector<ImageSetModel> models;
  for (const StageDefinition& s : content.catalog.stages) models.push_back(BuildStageModel(kit, screen, s, content.japanese));

  // Under the present bar, above Next.
  SceneObject* erase = kit.Node(screen.canvasRoot, "TelopErase", {0, 0}, {1000, 80}, {540, 360});
  kit.Label(erase, content.japanese ? "消しゴムでこすって消そう！" : "Rub it out with the eraser!",
            {.size = 46, .weight = FontWeight::Regular});
  erase->SetActive(false);

  SceneObject* strokeObject = kit.Stretched(screen.canvasRoot, "Stroke");
  LineRenderer* stroke = kit.Line(strokeObject, 18, palette::kInk);
  // A failed stroke's fading copy, just under the live stroke.
  SceneObject* ghostObject = kit.Stretched(screen.canvasRoot, "StrokeGhost");
  LineRenderer* ghostLine = kit.Line(ghostObject, 18, palette::kInk);
  ghostObject->SetActive(false);
  ParticleSystem* dust = kit.Dust(kit.Node(screen.canvasRoot, "Dust", {0, 0}, {10, 10}, {540, 1000}), content.seed);

  // The drawer is the front-most ray-cast target of the picture; its own image stays invisible (its
  // texture is shown through EraserMasked instead).
  SceneObject* drawerObject = kit.Stretched(screen.canvasRoot, "LineDrawer");
  kit.Panel(drawerObject, Color{1, 1, 1, 0}, {.raycast = Raycast::On});
  // The cursors follow the pointer on the overlay, in screen pixels.
  SceneObject* pencil = kit.Node(hud, "Pencil", {0, 0}, {110, 110}, {0, 0}, {0.03f, 0.03f});
  Image* penSkin = kit.Picture(pencil, "ui/game/pencil.svg");
  pencil->SetActive(false);
  SceneObject* eraserCursor = kit.Node(hud, "Eraser", {0, 0}, {130, 130}, {0, 0}, {0.2f, 0.2f});
  kit.Picture(eraserCursor, "ui/game/eraser.svg");
  eraserCursor->SetActive(false);

  auto* drawer = drawerObject->AddComponent<LineDrawer>();
  drawer->_lineRenderer = stroke;
  drawer->_dustEff = dust;
  drawer->_drawPencil = pencil;
  drawer->_eraser = eraserCursor;
  drawer->_canvas = screen.canvas;
  drawer->_eraserMasked = eraserMasked;
  reveal->_lineDrawer = drawer;
  for (const ImageSetModel& model : models) {
    if (model.Nav) model.Nav->GetComponent<GuideVisibility>()->_lineDrawer = drawer;
  }

  std::vector<Ref<ParticleSystem>> crackers;
  crackers.push_back(kit.Confetti(kit.Node(confetti, "CrackerLeft", {0, 0}, {10, 10}, {150, 1520}), content.seed + 1));
  crackers.push_back(kit.Confetti(kit.Node(confetti, "CrackerRight", {0, 0}, {10, 10}, {930, 1520}), content.seed + 2));

  SceneObject* day = kit.Node(hud, "DayText", {0.5f, 1}, {600, 130}, {0, -140});
  Text* dayText = kit.Label(day, "Day1", {.size = 76});

  Ref<SceneObject> hintHead;
  HintBtn* hint = BuildHintButton(kit, hud, hintHead);
  const CoinHud coins = BuildCoinHud(kit, hud, content.seed + 3);
  PresentProgress* presentBar = BuildPresentBar(kit, hud);
  const PenSkinScene penSkins = BuildPenSkinScene(kit, hud, penSkin, content.japanese);
  BuildSettingsScene(kit, hud, Services::GetSettings().SocialPageUrl(), content.japanese);
  RoomManager* room = BuildRoomScene(kit, hud, content.seed + 4, content.japanese);
  StageListManager* stageList = BuildStageListScene(kit, hud, content.japanese);
  Button* next = kit.PillButton(hud, "BtnNext", {0.5f, 0}, {560, 170}, {0, 230}, palette::kNext,
                                {content.japanese ? "つぎへ" : "Next", "ui/game/arrow.svg"});
  // What the tap pays, on the button's upper right corner.
  SceneObject* gain = kit.Node(&next->Owner(), "AddCoin", {1, 1}, {150, 64}, {-40, 0});
  kit.Panel(gain, palette::kBadge, {.cornerRadius = 32});
  Text* addCoinText = kit.Label(kit.Stretched(gain, "AddCoinText"), "", {.size = 34, .color = palette::kPaper});
  CentreLabelAndIcon(&next->Owner(), 22);
  next->Owner().AddComponent<PopIn>();
  next->Owner().SetActive(false);
  Button* crossPromo = BuildCrossPromoButton(kit, hud, Services::GetSettings());

  auto* imageSet = engine.CreateObject("ImageSet")->AddComponent<ImageSet>();
  imageSet->_lineRenderer = stroke;
  imageSet->_dustEff = dust;
  imageSet->_lineDrawer = drawer;
  imageSet->_stageParent = stageParent;
  imageSet->telopErase = erase;
  reveal->_imageSet = imageSet;

  auto* flow = engine.CreateObject("StageManager")->AddComponent<StageManager>();
  flow->_targetImageSet = imageSet;
  flow->_imageSetModels = std::move(models);
  flow->_dayText = dayText;
  flow->_crackers = crackers;
  flow->_btnNext = next;
  flow->_btnHint = hint;
  flow->_hintBtnHead = hintHead;
  flow->_totalCoinText = coins.totalCoinText;
  flow->_addCoinText = addCoinText;
  flow->_dAnim = coins.diamonds;
  flow->_progress = presentBar;
  flow->_penSkinImageSetter = penSkins.setter;
  flow->_skinGetPanel = penSkins.getPanel;
  flow->_roomManager = room;
  flow->_ratingPanel = BuildRatingScene(kit, Services::GetSettings(), content.japanese);
  flow->_stageList = stageList;
  flow->_myAppVideoClip = crossPromo;

  // In front of the stage screen and its HUD: a turn curls the whole solved screen over while the
  // next stage is set up beneath. Its own canvas, so the page covers the HUD it captured.
  SceneObject* bookCanvas = kit.Root("BookCanvas", CanvasKind::Overlay, SortOrder{kBookSortOrder});
  flow->_pager = BuildBook(engine, bookCanvas, BookOptions{}).flip;

  // "Try again": the failed stroke fades out and the card wobbles.
  auto* ghost = engine.CreateObject("StrokeGhostDriver")->AddComponent<StrokeGhost>();
  ghost->_ghostLine = ghostLine;
  ghost->_strokeLine = stroke;
  ghost->_lineDrawer = drawer;
  ghost->_stageManager = flow;
  auto* wobble = engine.CreateObject("CardWobble")->AddComponent<CardWobble>();
  wobble->_targets = {card, screen.picture};
  const Ref<CardWobble> wobbleRef(wobble);
  flow->OnWrongStroke()
      .Subscribe([wobbleRef] {
        if (CardWobble* live = wobbleRef.Get()) live->Play();
      })
      .AddTo(&flow->Owner());
  BuildOfflineWarning(kit, content.japanese);
  ListHeldBackUntilConsent(*consent, engine);
}

}  // namespace

Vector3 PicturePointToWorld(Vector2 p) { return {kPictureLeft + p.x, kPictureTop - p.y, 0}; }

void RegisterGameScenes(Engine& engine, std::shared_ptr<const GameContent> content) {
  RegisterLoadingScene(engine, content->assetDir, content->japanese);
  engine.RegisterScene(kGameSceneName, [content](Engine& e) { BuildGameScene(e, *content); });
  Resources::ClearResolvers();
  Resources::AddResolver(StagePictureResolver(content));
}

}  // namespace dm
