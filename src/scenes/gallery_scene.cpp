// Builds the widget gallery: buttons, pictures, text, masks, scroll views, layouts, lines,
// particles, an animator, a video and tweens, laid out as pastel cards on a 1080 × 1920 screen.
#include "scenes/gallery_scene.h"
#include "scenes/gallery_painting.h"
#include "scenes/scene_kit.h"

#include <cmath>
#include <string>

#include "ads/ad_objects.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "platform/render/render_context.h"
#include "platform/anim/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/anim/graphic_tweens.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/line_renderer.h"
#include "platform/ui/mask.h"
#include "platform/ui/outline_effect.h"
#include "platform/anim/particle_system.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/anim/tween.h"
#include "platform/anim/video_player.h"

namespace dm {
namespace {

// Builds the whole gallery in one pass from a temporary builder that is gone once the scene
// stands. Build makes two canvases, one for the moving card and one for the page with the other
// cards, and each section method then adds its own card and fills it. Click handlers outlive the
// builder, so they keep their counts in shared pointers and reach labels through Refs, never
// through the builder itself. The advertising objects must exist before the buttons are made,
// because the buttons look for the ad manager while they are being built.
const Color kInk = Color::FromHex(0x3B3633);
const Color kPaper = Color::FromHex(0xFFFDF8);
const Color kPink = Color::FromHex(0xFFC8D3);
const Color kMint = Color::FromHex(0xBDEBD9);
const Color kSky = Color::FromHex(0xC9E4F7);
const Color kLemon = Color::FromHex(0xFFE9A8);
const Color kLilac = Color::FromHex(0xDCCFF2);
const Color kSoftInk = Color::FromHex(0x7A716B);

class GalleryBuilder {
 public:
  GalleryBuilder(Engine& engine, std::filesystem::path assetDir) : _kit{engine, std::move(assetDir)} {}

  void Build() {
    SceneObject* stageRoot = _kit.Root("StageCanvas", CanvasKind::Camera, SortOrder{0});
    // This canvas lies over the camera canvas, and the page gets no panel of its own, so the
    // motion card beneath shows through the free space under the last page card.
    SceneObject* root = _kit.Root("GalleryCanvas", CanvasKind::Overlay, SortOrder{1});

    // The 1080 × 1920 page sits in the middle of the screen, as the camera canvas does.
    SceneObject* page =
        _kit.Node(root, "Page", {0.5f, 0.5f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}, {0, 0});
    // Must stay ahead of ButtonsCard: AdButtons asks for the ad manager at build time and leaves
    // the "Full ad" button without a listener if there is none.
    AddAdvertisingObjects(_kit.engine, Services::GetSettings());
    Header(page);
    AddGalleryPainting(_kit, page);
    ButtonsCard(page);
    PicturesCard(page);
    TextAndMaskCard(page);
    ScrollCard(page);
    MotionCard(stageRoot);
  }

 private:
  Image* Icon(SceneObject* o, const std::string& file) { return _kit.Picture(o, "ui/" + file); }

  // A label in its own box; the gallery's labels are regular weight unless told otherwise.
  Text* Label(SceneObject* parent, const std::string& name, const std::string& text, TopLeftBox box, float size,
              TextAnchor align = TextAnchor::MiddleLeft, FontWeight weight = FontWeight::Regular,
              Color color = kInk) {
    return _kit.Label(_kit.Box(parent, name, box), text,
                      {.size = size, .color = color, .weight = weight, .alignment = align});
  }

  // Cards are stacked by hand, not by a layout group. The callers' y and h leave 30 units between
  // neighbours: the first ends at 230 + 250 = 480 and the next starts at 510. The last ends at
  // 1510 + 370 = 1880, 40 above the page's bottom edge. A taller card means moving every card
  // below it.
  SceneObject* Card(SceneObject* parent, const std::string& name, const std::string& title, float y, float h) {
    return _kit.Card(parent, name, {40, y, 1000, h}, kPaper, title, kSoftInk);
  }

  Button* RoundButton(SceneObject* parent, const std::string& name, const std::string& text, TopLeftBox box,
                      Color color, const std::string& icon = "") {
    // An empty icon name has to stay empty; with the prefix it would become "ui/", which names a
    // folder and not a picture.
    return _kit.SoftButton(parent, name, box, color, {text, icon.empty() ? "" : "ui/" + icon}, kInk);
  }

  // ---- sections -----------------------------------------------------------------------------------

  void Header(SceneObject* root) {
    Label(root, "Heading", "Widget gallery", {60, 50, 500, 96}, 76, TextAnchor::MiddleLeft, FontWeight::Bold);
    Label(root, "Subheading", "ウィジェットの見本帳 — every widget on one page", {60, 146, 500, 56}, 36,
          TextAnchor::MiddleLeft, FontWeight::Regular, kSoftInk);
  }

  // The advertising flows as a player meets them: a rewarded ad (or none) and then one payout, and an
  // interstitial whose close is heard by a dismissed listener; both logged.
  // The two buttons sit in the title row of the buttons card, the count under the page's header.
  void AdButtons(SceneObject* root, SceneObject* buttonsCard) {
    Button* watch = RoundButton(buttonsCard, "BtnGalleryReward", "Reward", {360, 12, 320, 76}, kLemon, "star.svg");
    Button* full = RoundButton(buttonsCard, "BtnGalleryInterstitial", "Full ad", {700, 12, 270, 76}, kSky);
    Text* status = Label(root, "AdCount", AdStatus(0, 0), {560, 156, 460, 44}, 28, TextAnchor::MiddleRight,
                         FontWeight::Regular, kSoftInk);
    // The first number counts rewards paid, the second interstitials closed. Both handlers share
    // the pair because each rewrites the whole status line and so needs the other's count too.
    auto counts = std::make_shared<std::pair<int, int>>(0, 0);
    Ref<Text> statusRef(status);
    watch->onClick.AddListener([counts, statusRef] {
      // Looked up at the tap and not captured, so the handler uses whichever integrator is running
      // by then.
      RewardIntegrator* integrator = RewardIntegrator::SingletonPtr();
      if (!integrator) {
        Log::Warning("Gallery: no RewardIntegrator runs; no reward to show");
        return;
      }
      integrator->ShowReward([counts, statusRef] {
        ++counts->first;
        Log::Info("Gallery reward paid (" + std::to_string(counts->first) + " in all)");
        // The count and the log line come before this check, so a payout that arrives after the
        // label has gone is still counted. The interstitial listener below does it the other way
        // round.
        if (Text* t = statusRef.Get()) t->SetText(AdStatus(counts->first, counts->second));
      });
    });
    MediationAdManager* manager = MediationAdManager::Instance();
    if (!manager) return;
    // The manager outlives this scene and keeps its listeners; this one goes quiet with the label.
    manager->AddOnInterstitialDismissedEventListener([counts, statusRef](const std::string&, const AdEventValue&) {
      // Checked before counting: if the gallery is built again while the manager lives on, the
      // earlier listener stops here and one closed ad is logged once, by the listener whose label
      // is alive.
      Text* t = statusRef.Get();
      if (!t) return;
      ++counts->second;
      Log::Info("Gallery interstitial dismissed (" + std::to_string(counts->second) + " in all)");
      t->SetText(AdStatus(counts->first, counts->second));
    });
    full->onClick.AddListener([] {
      MediationAdManager* m = MediationAdManager::Instance();
      if (!m) return;
      // The first callback only logs that nothing was ready. The count is left to the dismissed
      // listener above, so it moves when an ad closes and not when one is asked for.
      m->ShowInterstitial([] { Log::Info("Gallery: no interstitial ready"); }, [] {});
    });
  }

  // Static, so the ad callbacks can call it after the builder has been destroyed.
  static std::string AdStatus(int rewards, int closed) {
    return "Rewards paid: " + std::to_string(rewards) + " · ads closed: " + std::to_string(closed);
  }

  void ButtonsCard(SceneObject* root) {
    SceneObject* card = Card(root, "Buttons", "Buttons", 230, 250);
    AdButtons(root, card);
    Button* tap = RoundButton(card, "GalleryButton", "Tap me", {40, 100, 300, 112}, kPink);
    Text* counter = Label(card, "ClickCount", "Tapped 0 times", {40, 212, 300, 34}, 28, TextAnchor::MiddleCenter,
                          FontWeight::Regular, kSoftInk);
    // On the heap because the handler outlives this method; the closure holds the pointer and adds
    // to the number behind it.
    auto clicks = std::make_shared<int>(0);
    Ref<Text> counterRef(counter);
    tap->onClick.AddListener([clicks, counterRef] {
      Log::Info("Gallery button clicked");
      ++*clicks;
      // The inner brackets are needed, since + binds tighter than == and ?:. One tap gives "Tapped
      // 1 time", two give "Tapped 2 times".
      if (Text* t = counterRef.Get()) t->SetText("Tapped " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
    });
    RoundButton(card, "BtnGalleryNext", "Next", {370, 100, 280, 112}, kMint, "arrow.svg");
    Button* locked = RoundButton(card, "BtnGalleryLocked", "Locked", {680, 100, 290, 112}, kLemon, "lock.svg");
    locked->SetInteractable(false);
  }

  void PicturesCard(SceneObject* root) {
    SceneObject* card = Card(root, "Pictures", "Pictures and textures", 510, 250);
    // Icons in a horizontal layout group.
    SceneObject* row = _kit.Box(card, "IconRow", {30, 96, 640, 130});
    // The group places the icons, so their boxes give only a size. Five icons of 120 with four
    // gaps of 8 take 632 of the row's 640 units; a sixth would not fit.
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 8;
    h->childAlignment = ChildAlignment::MiddleCenter;
    // The outline and the mirroring below pick their icons by position, Child(0) and Child(1), so
    // the star and the heart must stay first and second.
    const char* icons[] = {"star.svg", "heart.svg", "pencil.svg", "gear.svg", "diamond.svg"};
    for (const char* file : icons) {
      SceneObject* slot = _kit.Box(row, file, {0, 0, 120, 120});
      Icon(slot, file);
    }
    // The star wears an outline, the heart is mirrored through its material.
    row->Child(0)->AddComponent<OutlineEffect>(Outline{Color{1, 0.6f, 0.2f, 0.6f}, Vector2{4, -4}});
    row->Child(1)->GetComponent<Image>()->SetMaterialFloat("_Flip", 1);

    // A raw image showing a texture painted on the CPU.
    auto texture = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Integer division groups the pixels into squares of 8 × 8, and the parity of the two
        // square indices alternates them. Pixel (7, 0) gives 0 + 0, even; (8, 0) gives 1 + 0, odd;
        // (8, 8) gives 1 + 1, even again.
        const bool check = ((x / 8) + (y / 8)) % 2 == 0;
        // Runs from 0 at (0, 0) to 1 at (63, 63), because 63 + 63 = 126. Another texture size
        // needs another divisor.
        const float t = static_cast<float>(x + y) / 126.0f;
        const Color a = Color::Lerp(kSky, kLilac, t);
        texture->SetPixel(x, y, check ? a : Color::Lerp(a, kPaper, 0.6f));
      }
    }
    texture->Apply();
    SceneObject* raw = _kit.Box(card, "RawTexture", {720, 86, 140, 140});
    raw->AddComponent<RawImage>()->SetTexture(texture);
    raw->GetComponent<RawImage>()->SetRaycastTarget(false);
    SceneObject* rawUv = _kit.Box(card, "RawTextureUv", {870, 86, 100, 140});
    auto* uv = rawUv->AddComponent<RawImage>();
    uv->SetTexture(texture);
    // Shows the middle half of the texture's width, columns 16 to 47, at full height. The same
    // texture object serves both images, so only this rectangle and the box differ.
    uv->uvRect = {0.25f, 0.0f, 0.5f, 1.0f};
    uv->SetRaycastTarget(false);
  }

  void TextAndMaskCard(SceneObject* root) {
    SceneObject* card = Card(root, "TextAndMask", "Text and masks", 790, 300);
    // A masked window with rotated content: a tilted picture clipped by the frame. (Rotated masks
    // work too, as the page turn needs; an upright one clips faster.)
    SceneObject* frame = _kit.Box(card, "MaskFrame", {50, 96, 180, 180});
    _kit.Panel(frame, kLemon, {.raycast = Raycast::On});
    frame->AddComponent<Mask>();
    // The offset makes the clipping visible: even before the tilt, the picture reaches 30 + 100 =
    // 130 units right of and below the frame's centre, while the frame ends at 90.
    SceneObject* pic = _kit.Node(frame, "MaskedPicture", {0.5f, 0.5f}, {200, 200}, {30, -30});
    pic->Transform().SetLocalRotation(-20);
    Image* picture = pic->AddComponent<Image>(Sprite::FromFile(_kit.Asset("ui/picture.svg")));
    picture->SetRaycastTarget(false);

    Label(card, "English", "Draw the missing piece!", {290, 96, 680, 56}, 44, TextAnchor::MiddleLeft,
          FontWeight::Bold);
    Label(card, "Japanese", "足りないものを描いてね", {290, 154, 680, 52}, 40);
    Text* outlined = Label(card, "Outlined", "Day 12", {290, 212, 330, 60}, 48, TextAnchor::MiddleLeft,
                           FontWeight::Bold, Color::White());
    outlined->Owner().AddComponent<OutlineEffect>(Outline{kInk, Vector2{3, -3}});
    Label(card, "RightAligned", "right aligned", {630, 212, 340, 60}, 34, TextAnchor::MiddleRight,
          FontWeight::Regular, kSoftInk);
  }

  void ScrollCard(SceneObject* root) {
    SceneObject* card = Card(root, "Lists", "Scroll view, grid and stacks", 1120, 360);
    // A scroll view whose content is a grid of 30 levels.
    SceneObject* view = _kit.Box(card, "ScrollView", {30, 94, 560, 246});
    // The panel takes ray casts so that a drag starting in a gap between two levels still lands on
    // the scroll view.
    _kit.Panel(view, Color::FromHex(0xF4EFE8), {.cornerRadius = 24, .raycast = Raycast::On});
    view->AddComponent<Mask>();
    SceneObject* content = _kit.engine.CreateObject("Content", view);
    // Anchored along the view's top edge with the pivot at the top, the content keeps the view's
    // width and grows downwards, so level 1 starts at the top whatever the height.
    content->Transform().SetAnchors({0, 1}, {1, 1});
    content->Transform().SetPivot({0.5f, 1});
    content->Transform().SetSizeDelta({0, 0});
    content->Transform().SetAnchoredPosition({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    // With 20 units of padding at each side, 520 of the view's 560 remain. Three cells and two
    // gaps take 3 × 160 + 2 × 16 = 512, and a fourth cell does not fit, so 30 levels make ten
    // rows.
    grid->cellSize = {160, 100};
    grid->spacing = {16, 16};
    grid->padding = {20, 20, 16, 16};
    grid->childAlignment = ChildAlignment::UpperCenter;
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    // The content was given no height of its own; the fitter takes it from the grid. Ten rows,
    // nine gaps and the padding come to 1000 + 144 + 32 = 1176 units, far more than the view's
    // 246, which is what gives the view something to scroll.
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    const Color tints[] = {kPink, kMint, kSky, kLemon, kLilac};
    for (int i = 0; i < 30; ++i) {
      SceneObject* item = _kit.engine.CreateObject("Level" + std::to_string(i + 1), content);
      _kit.Panel(item, tints[i % 5], {.cornerRadius = 20, .raycast = Raycast::On});
      item->AddComponent<Button>();
      Label(item, "Number", std::to_string(i + 1), {0, 0, 110, 100}, 40, TextAnchor::MiddleCenter, FontWeight::Bold);
      // Levels 1 to 12 get the check mark and 13 to 30 the lock, as i starts at 0.
      Icon(_kit.Box(item, "Mark", {104, 26, 48, 48}), i < 12 ? "check.svg" : "lock.svg");
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &content->Transform();
    scroll->horizontal = false;

    // A vertical stack of setting rows, each a horizontal stack of icon and label.
    SceneObject* list = _kit.Box(card, "Settings", {620, 94, 350, 246});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    // Three rows of 74 and two gaps of 12 fill the list's 246 units exactly, so a further row or a
    // wider gap would run over.
    v->spacing = 12;
    v->childControlWidth = true;
    v->childForceExpandWidth = true;
    const char* rows[][2] = {{"Sound", "star.svg"}, {"Vibration", "heart.svg"}, {"Settings", "gear.svg"}};
    for (const auto& r : rows) {
      SceneObject* row = _kit.Box(list, r[0], {0, 0, 350, 74});
      _kit.Panel(row, kLilac, {.cornerRadius = 37, .raycast = Raycast::On});
      auto* h = row->AddComponent<HorizontalLayoutGroup>();
      h->spacing = 12;
      h->padding = {16, 16, 7, 7};
      h->childAlignment = ChildAlignment::MiddleLeft;
      Icon(_kit.Box(row, "Icon", {0, 0, 60, 60}), r[1]);
      Label(row, "Label", r[0], {0, 0, 240, 60}, 36, TextAnchor::MiddleLeft, FontWeight::Bold);
    }
  }

  // On the camera canvas: world units are reference pixels, so lines and particles are placed in
  // the same units as the layout.
  void MotionCard(SceneObject* stage) {
    SceneObject* card = Card(stage, "Motion", "Lines, particles, animation, video", 1510, 370);

    // A drawn stroke: a wave through world points, in ink like the player's line.
    LineRenderer* line = _kit.Line(_kit.engine.CreateObject("Stroke", card), 14, kInk);
    // These points count from the canvas's lower-left corner, not from the card, so they do not
    // follow if the card is moved. The card covers heights 40 to 410 there, and the wave stays
    // between 210 and 290.
    std::vector<Vector3> points;
    for (int i = 0; i <= 40; ++i) {
      // The multiplication comes first and is in float, so the 41 points lie evenly 9 units apart,
      // from 90 to 450; i / 40 alone would be 0 up to the last point.
      const float x = 90 + 360.0f * i / 40;
      points.push_back({x, 250 + 40 * std::sin(i * 0.45f), 0});
    }
    line->SetPositions(points);

    // Dust following the pen tip, which circles on its own.
    SceneObject* pen = _kit.Box(card, "Pen", {380, 220, 72, 72});
    Icon(pen, "pencil.svg");
    pen->Transform().SetPivot({0.15f, 0.15f});
    // A child of the pen, so the tween below carries the emitter along with it.
    auto* dust = _kit.engine.CreateObject("Dust", pen)->AddComponent<ParticleSystem>();
    dust->look = ParticleSystem::Look::Dust;
    dust->main.playOnAwake = true;
    dust->main.startSpeed = {10, 50};
    dust->main.startSize = {12, 24};
    dust->main.startLifetime = {0.5f, 0.9f};
    dust->main.startColor = MinMaxGradient(Color{0.45f, 0.42f, 0.4f, 0.6f});
    dust->shape.spread = 180;
    dust->emission.rateOverTime = 40;
    dust->randomSeed = 11;
    // The target is worked out from where the pen stands now, so the box must be placed first. The
    // pen moves 60 units down in 0.9 seconds and back in another 0.9, without end.
    DoAnchorPosY(pen->Transform(), pen->Transform().AnchoredPosition().y - 60, 0.9f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);

    // Confetti bursting every two seconds.
    SceneObject* popper = _kit.Box(card, "Confetti", {560, 330, 10, 10});
    auto* confetti = popper->AddComponent<ParticleSystem>();
    confetti->look = ParticleSystem::Look::Confetti;
    confetti->main.playOnAwake = true;
    confetti->main.duration = 2;
    confetti->main.loop = true;
    confetti->main.gravity = 700;
    confetti->main.drag = 0.6f;
    confetti->main.startSpeed = {350, 650};
    confetti->main.startLifetime = {1.2f, 1.8f};
    confetti->main.startSize = {18, 30};
    confetti->main.startColor = MinMaxGradient::Palette(
        {Color::FromHex(0xFF8FA3), Color::FromHex(0xFFD166), Color::FromHex(0x8FE3CF), Color::FromHex(0x7EC8E3),
         Color::FromHex(0xB8A1E3)});
    confetti->shape.spread = 40;
    // No steady stream: all the pieces come from the burst of 45 at time 0, which the two-second
    // loop repeats. A piece lives 1.8 seconds at most, so one burst has gone before the next.
    confetti->emission.rateOverTime = 0;
    confetti->emission.bursts.push_back({0, 45});
    confetti->randomSeed = 5;

    // An animator: a star that spins and bobs, with a second state to switch to.
    SceneObject* spinner = _kit.Box(card, "Spinner", {640, 110, 120, 120});
    SceneObject* star = _kit.Box(spinner, "Star", {10, 10, 100, 100});
    Icon(star, "star.svg");
    auto* animator = spinner->AddComponent<Animator>();
    AnimatorState spin("Spin", 3.0f, true);
    // The track finds its object by the name "Star", so the child must keep that name. A full turn
    // ends where it began, which hides the seam when the state loops.
    spin.tracks.push_back({"Star", AnimatedProperty::LocalRotation, {{0, 0}, {3, -360}}});
    // Two swells in each turn, beginning and ending at scale 1 so that the loop does not jump. The
    // last key matches the state's length of 3.
    spin.tracks.push_back({"Star", AnimatedProperty::LocalScale, {{0, 1}, {0.75f, 1.15f}, {1.5f, 1}, {2.25f, 1.15f}, {3, 1}}});
    animator->AddState(spin);

    // A video: a generated clip of a bouncing ball, played into a render texture.
    auto clip = VideoClip::Generate(200, 140, 24, 12, [](RenderContext& rc, int frame, int count) {
      rc.FillRoundedRect({0, 0, 200, 140}, 18, kSky);
      // The frame number stays below the count, so t never reaches 1, where the picture would
      // equal the first frame and show twice in a loop.
      const float t = static_cast<float>(frame) / static_cast<float>(count);
      const float bounce = std::fabs(std::sin(t * 3.14159265f * 2));
      rc.FillRect({0, 0, 200, 26}, kMint);
      // The ball swings sideways once while it bounces twice. At t = 0 it rests on the ground
      // strip at height 26, squashed to 32; at t = 0.25 it is at the top, 96 up and a full 40
      // high, which still fits the clip's 140.
      rc.FillEllipse({70 + 40 * std::sin(t * 6.2831853f), 26 + bounce * 70, 40, 40 - 8 * (1 - bounce)},
                     Color::FromHex(0xFF8FA3));
    }, "bouncing ball");
    // 190 × 133 keeps the clip's 200 × 140 proportions, so the ball is not distorted.
    SceneObject* screen = _kit.Box(card, "Video", {780, 110, 190, 133});
    auto* shown = screen->AddComponent<RawImage>();
    shown->SetRaycastTarget(false);
    auto* player = screen->AddComponent<VideoPlayer>();
    player->clip = clip;
    // The size is read from the player, so the clip must be assigned before this. Player and image
    // then share one texture: the player draws into it and the image shows it.
    auto target = std::make_shared<RenderTexture>(player->Width(), player->Height());
    player->targetTexture = target;
    shown->SetRenderTexture(target);
    Label(card, "VideoCaption", clip->name, {760, 250, 230, 40}, 26, TextAnchor::MiddleCenter, FontWeight::Regular,
          kSoftInk);

    // A tween sequence: a diamond gliding back and forth while its colour breathes.
    SceneObject* gem = _kit.Box(card, "Diamond", {640, 280, 64, 64});
    Image* gemImage = Icon(gem, "diamond.svg");
    DoAnchorPosX(gem->Transform(), gem->Transform().AnchoredPosition().x - 120, 1.4f)
        .SetEase(Ease::InOutQuad)
        .SetLoops(-1, LoopType::Yoyo);
    // One fade and its return take 0.7 + 0.7 = 1.4 seconds, the time of one glide, so the two
    // endless tweens keep in step. Changing one duration alone makes them drift apart.
    DoColor(*gemImage, Color{1, 1, 1, 0.45f}, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  }

  SceneKit _kit;
};

}  // namespace

void RegisterGalleryScene(Engine& engine, const std::filesystem::path& assetDir) {
  // The folder is captured by value because the scene is built later, when the reference may no
  // longer be valid. Each build gets a new builder and so starts its counters at zero.
  engine.RegisterScene(kGallerySceneName, [assetDir](Engine& e) { GalleryBuilder(e, assetDir).Build(); });
}

}  // namespace dm
