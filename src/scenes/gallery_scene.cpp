// Builds the widget gallery: buttons, pictures, text, masks, scroll views, layouts, lines,
// particles, an animator, a video and tweens, laid out as pastel cards on a 1080 × 1920 screen.
#include "scenes/gallery_scene.h"
#include "scenes/gallery_painting.h"

#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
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
  GalleryBuilder(Engine& engine, std::string assetDir) : _engine(engine), _assets(std::move(assetDir) + "/ui/") {}

  void Build() {
    SceneObject* stageRoot = _engine.CreateObject("StageCanvas");
    Canvas* stage = stageRoot->AddComponent<Canvas>(RenderMode::Camera);
    stage->SyncToScreen();
    SceneObject* root = _engine.CreateObject("GalleryCanvas");
    Canvas* overlay = root->AddComponent<Canvas>(RenderMode::Overlay);
    overlay->SetSortOrder(1);
    overlay->SyncToScreen();

    // The 1080 × 1920 page sits in the middle of the screen, as the camera canvas does.
    SceneObject* page = _engine.CreateObject("Page", root);
    page->Transform().Place({0.5f, 0.5f}, {Canvas::kReferenceWidth, Canvas::kReferenceHeight}, {0, 0});
    Header(page);
    AddGalleryPainting(_engine, page, _assets);
    ButtonsCard(page);
    PicturesCard(page);
    TextAndMaskCard(page);
    ScrollCard(page);
    MotionCard(stageRoot);
  }

 private:
  // ---- building blocks -----------------------------------------------------------------------

  // A child anchored to the parent's top-left corner: (x, y) is its top-left corner measured
  // right and down from there.
  SceneObject* Box(SceneObject* parent, const std::string& name, float x, float y, float w, float h) {
    SceneObject* o = _engine.CreateObject(name, parent);
    RectTransform& t = o->Transform();
    t.SetAnchors({0, 1}, {0, 1});
    t.SetPivot({0.5f, 0.5f});
    t.SetSizeDelta({w, h});
    t.SetAnchoredPosition({x + w * 0.5f, -(y + h * 0.5f)});
    return o;
  }

  Image* Solid(SceneObject* o, Color color, float radius = 0) {
    Image* image = o->AddComponent<Image>();
    image->SetColor(color);
    image->cornerRadius = radius;
    return image;
  }

  Image* Icon(SceneObject* o, const std::string& file) {
    Image* image = o->AddComponent<Image>(Sprite::FromFile(_assets + file));
    image->preserveAspect = true;
    image->SetRaycastTarget(false);
    return image;
  }

  Text* Label(SceneObject* parent, const std::string& name, const std::string& text, float x, float y, float w,
              float h, float size, TextAnchor align = TextAnchor::MiddleLeft, bool bold = false, Color color = kInk) {
    SceneObject* o = Box(parent, name, x, y, w, h);
    Text* label = o->AddComponent<Text>(text, size);
    label->alignment = align;
    label->bold = bold;
    label->SetColor(color);
    label->SetRaycastTarget(false);
    return label;
  }

  // A white paper card with a soft shadow and a title.
  SceneObject* Card(SceneObject* parent, const std::string& name, const std::string& title, float y, float h) {
    SceneObject* card = Box(parent, name, 40, y, 1000, h);
    Image* image = Solid(card, kPaper, 36);
    image->SetRaycastTarget(false);
    card->AddComponent<ShadowEffect>(Color{0.23f, 0.2f, 0.18f, 0.08f}, Vector2{0, -8});
    Label(card, "Title", title, 40, 18, 920, 64, 40, TextAnchor::MiddleLeft, true, kSoftInk);
    return card;
  }

  Button* RoundButton(SceneObject* parent, const std::string& name, const std::string& text, float x, float y,
                      float w, float h, Color color, const std::string& icon = "") {
    SceneObject* o = Box(parent, name, x, y, w, h);
    Image* bg = Solid(o, color, h * 0.5f);
    o->AddComponent<ShadowEffect>(Color{0.23f, 0.2f, 0.18f, 0.2f}, Vector2{0, -6});
    Button* button = o->AddComponent<Button>();
    button->SetTargetGraphic(bg);
    float textX = 24;
    if (!icon.empty()) {
      Icon(Box(o, "Icon", 28, (h - 64) * 0.5f, 64, 64), icon);
      textX = 100;
    }
    Text* label = Label(o, "Label", text, textX, 0, w - textX - 24, h, 44,
                        icon.empty() ? TextAnchor::MiddleCenter : TextAnchor::MiddleLeft, true);
    label->minFontSize = 28;  // long labels shrink rather than spill out of the button
    return button;
  }

  // ---- sections -----------------------------------------------------------------------------------

  void Header(SceneObject* root) {
    Label(root, "Heading", "Widget gallery", 60, 50, 960, 96, 76, TextAnchor::MiddleLeft, true);
    Label(root, "Subheading", "ウィジェットの見本帳 — every widget on one page", 60, 146, 960, 56, 36,
          TextAnchor::MiddleLeft, false, kSoftInk);
  }

  void ButtonsCard(SceneObject* root) {
    SceneObject* card = Card(root, "Buttons", "Buttons", 230, 250);
    Button* tap = RoundButton(card, "GalleryButton", "Tap me", 40, 100, 300, 112, kPink);
    Text* counter = Label(card, "ClickCount", "Tapped 0 times", 40, 212, 300, 34, 28, TextAnchor::MiddleCenter,
                          false, kSoftInk);
    auto clicks = std::make_shared<int>(0);
    Ref<Text> counterRef(counter);
    tap->onClick.AddListener([clicks, counterRef] {
      Log::Info("Gallery button clicked");
      ++*clicks;
      if (Text* t = counterRef.Get()) t->SetText("Tapped " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
    });
    RoundButton(card, "BtnGalleryNext", "Next", 370, 100, 280, 112, kMint, "arrow.svg");
    Button* locked = RoundButton(card, "BtnGalleryLocked", "Locked", 680, 100, 290, 112, kLemon, "lock.svg");
    locked->SetInteractable(false);
  }

  void PicturesCard(SceneObject* root) {
    SceneObject* card = Card(root, "Pictures", "Pictures and textures", 510, 250);
    // Icons in a horizontal layout group.
    SceneObject* row = Box(card, "IconRow", 30, 96, 640, 130);
    auto* h = row->AddComponent<HorizontalLayoutGroup>();
    h->spacing = 8;
    h->childAlignment = ChildAlignment::MiddleCenter;
    const char* icons[] = {"star.svg", "heart.svg", "pencil.svg", "gear.svg", "diamond.svg"};
    for (const char* file : icons) {
      SceneObject* slot = Box(row, file, 0, 0, 120, 120);
      Icon(slot, file);
    }
    // The star wears an outline, the heart is mirrored through its material.
    row->Child(0)->AddComponent<OutlineEffect>(Outline{Color{1, 0.6f, 0.2f, 0.6f}, Vector2{4, -4}});
    row->Child(1)->GetComponent<Image>()->SetMaterialFloat("_Flip", 1);

    // A raw image showing a texture painted on the CPU.
    auto texture = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool check = ((x / 8) + (y / 8)) % 2 == 0;
        const float t = static_cast<float>(x + y) / 126.0f;
        const Color a = Color::Lerp(kSky, kLilac, t);
        texture->SetPixel(x, y, check ? a : Color::Lerp(a, kPaper, 0.6f));
      }
    }
    texture->Apply();
    SceneObject* raw = Box(card, "RawTexture", 720, 86, 140, 140);
    raw->AddComponent<RawImage>()->SetTexture(texture);
    raw->GetComponent<RawImage>()->SetRaycastTarget(false);
    SceneObject* rawUv = Box(card, "RawTextureUv", 870, 86, 100, 140);
    auto* uv = rawUv->AddComponent<RawImage>();
    uv->SetTexture(texture);
    uv->uvRect = {0.25f, 0.0f, 0.5f, 1.0f};
    uv->SetRaycastTarget(false);
  }

  void TextAndMaskCard(SceneObject* root) {
    SceneObject* card = Card(root, "TextAndMask", "Text and masks", 790, 300);
    // A masked window with rotated content: a tilted picture clipped by the frame. (Rotated masks
    // work too, as the page turn needs; an upright one clips faster.)
    SceneObject* frame = Box(card, "MaskFrame", 50, 96, 180, 180);
    Solid(frame, kLemon, 0);
    frame->AddComponent<Mask>();
    SceneObject* pic = _engine.CreateObject("MaskedPicture", frame);
    pic->Transform().Place({0.5f, 0.5f}, {200, 200}, {30, -30});
    pic->Transform().SetLocalRotation(-20);
    Image* picture = pic->AddComponent<Image>(Sprite::FromFile(_assets + "picture.svg"));
    picture->SetRaycastTarget(false);

    Label(card, "English", "Draw the missing piece!", 290, 96, 680, 56, 44, TextAnchor::MiddleLeft, true);
    Label(card, "Japanese", "足りないものを描いてね", 290, 154, 680, 52, 40);
    Text* outlined = Label(card, "Outlined", "Day 12", 290, 212, 330, 60, 48, TextAnchor::MiddleLeft, true,
                           Color::White());
    outlined->Owner().AddComponent<OutlineEffect>(Outline{kInk, Vector2{3, -3}});
    Label(card, "RightAligned", "right aligned", 630, 212, 340, 60, 34, TextAnchor::MiddleRight, false, kSoftInk);
  }

  void ScrollCard(SceneObject* root) {
    SceneObject* card = Card(root, "Lists", "Scroll view, grid and stacks", 1120, 360);
    // A scroll view whose content is a grid of 30 levels.
    SceneObject* view = Box(card, "ScrollView", 30, 94, 560, 246);
    Solid(view, Color::FromHex(0xF4EFE8), 24);
    view->AddComponent<Mask>();
    SceneObject* content = _engine.CreateObject("Content", view);
    content->Transform().SetAnchors({0, 1}, {1, 1});
    content->Transform().SetPivot({0.5f, 1});
    content->Transform().SetSizeDelta({0, 0});
    content->Transform().SetAnchoredPosition({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {160, 100};
    grid->spacing = {16, 16};
    grid->padding = {20, 20, 16, 16};
    grid->childAlignment = ChildAlignment::UpperCenter;
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    const Color tints[] = {kPink, kMint, kSky, kLemon, kLilac};
    for (int i = 0; i < 30; ++i) {
      SceneObject* item = _engine.CreateObject("Level" + std::to_string(i + 1), content);
      Solid(item, tints[i % 5], 20);
      item->AddComponent<Button>();
      Text* number = Label(item, "Number", std::to_string(i + 1), 0, 0, 110, 100, 40, TextAnchor::MiddleCenter, true);
      (void)number;
      Icon(Box(item, "Mark", 104, 26, 48, 48), i < 12 ? "check.svg" : "lock.svg");
    }
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &content->Transform();
    scroll->horizontal = false;

    // A vertical stack of setting rows, each a horizontal stack of icon and label.
    SceneObject* list = Box(card, "Settings", 620, 94, 350, 246);
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->spacing = 12;
    v->childControlWidth = true;
    v->childForceExpandWidth = true;
    const char* rows[][2] = {{"Sound", "star.svg"}, {"Vibration", "heart.svg"}, {"Settings", "gear.svg"}};
    for (const auto& r : rows) {
      SceneObject* row = Box(list, r[0], 0, 0, 350, 74);
      Solid(row, kLilac, 37);
      auto* h = row->AddComponent<HorizontalLayoutGroup>();
      h->spacing = 12;
      h->padding = {16, 16, 7, 7};
      h->childAlignment = ChildAlignment::MiddleLeft;
      Icon(Box(row, "Icon", 0, 0, 60, 60), r[1]);
      Label(row, "Label", r[0], 0, 0, 240, 60, 36, TextAnchor::MiddleLeft, true);
    }
  }

  // On the camera canvas: world units are reference pixels, so lines and particles are placed in
  // the same units as the layout.
  void MotionCard(SceneObject* stage) {
    SceneObject* card = Box(stage, "Motion", 40, 1510, 1000, 370);
    Solid(card, kPaper, 36)->SetRaycastTarget(false);
    card->AddComponent<ShadowEffect>(Color{0.23f, 0.2f, 0.18f, 0.08f}, Vector2{0, -8});
    Label(card, "Title", "Lines, particles, animation, video", 40, 18, 920, 64, 40, TextAnchor::MiddleLeft, true,
          kSoftInk);

    // A drawn stroke: a wave through world points, in ink like the player's line.
    SceneObject* lineObject = _engine.CreateObject("Stroke", card);
    auto* line = lineObject->AddComponent<LineRenderer>();
    line->width = 14;
    line->startColor = kInk;
    line->endColor = kInk;
    std::vector<Vector3> points;
    for (int i = 0; i <= 40; ++i) {
      const float x = 90 + 360.0f * i / 40;
      points.push_back({x, 250 + 40 * std::sin(i * 0.45f), 0});
    }
    line->SetPositions(points);

    // Dust following the pen tip, which circles on its own.
    SceneObject* pen = Box(card, "Pen", 380, 220, 72, 72);
    Icon(pen, "pencil.svg");
    pen->Transform().SetPivot({0.15f, 0.15f});
    auto* dust = _engine.CreateObject("Dust", pen)->AddComponent<ParticleSystem>();
    dust->look = ParticleSystem::Look::Dust;
    dust->main.playOnAwake = true;
    dust->main.startSpeed = {10, 50};
    dust->main.startSize = {12, 24};
    dust->main.startLifetime = {0.5f, 0.9f};
    dust->main.startColor = MinMaxGradient(Color{0.45f, 0.42f, 0.4f, 0.6f});
    dust->shape.spread = 180;
    dust->emission.rateOverTime = 40;
    dust->randomSeed = 11;
    DoAnchorPosY(pen->Transform(), pen->Transform().AnchoredPosition().y - 60, 0.9f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);

    // Confetti bursting every two seconds.
    SceneObject* popper = Box(card, "Confetti", 560, 330, 10, 10);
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
    confetti->emission.rateOverTime = 0;
    confetti->emission.bursts.push_back({0, 45});
    confetti->randomSeed = 5;

    // An animator: a star that spins and bobs, with a second state to switch to.
    SceneObject* spinner = Box(card, "Spinner", 640, 110, 120, 120);
    SceneObject* star = Box(spinner, "Star", 10, 10, 100, 100);
    Icon(star, "star.svg");
    auto* animator = spinner->AddComponent<Animator>();
    AnimatorState spin("Spin", 3.0f, true);
    spin.tracks.push_back({"Star", AnimatedProperty::LocalRotation, {{0, 0}, {3, -360}}});
    spin.tracks.push_back({"Star", AnimatedProperty::LocalScale, {{0, 1}, {0.75f, 1.15f}, {1.5f, 1}, {2.25f, 1.15f}, {3, 1}}});
    animator->AddState(spin);

    // A video: a generated clip of a bouncing ball, played into a render texture.
    auto clip = VideoClip::Generate(200, 140, 24, 12, [](RenderContext& rc, int frame, int count) {
      rc.FillRoundedRect({0, 0, 200, 140}, 18, kSky);
      const float t = static_cast<float>(frame) / static_cast<float>(count);
      const float bounce = std::fabs(std::sin(t * 3.14159265f * 2));
      rc.FillRect({0, 0, 200, 26}, kMint);
      rc.FillEllipse({70 + 40 * std::sin(t * 6.2831853f), 26 + bounce * 70, 40, 40 - 8 * (1 - bounce)},
                     Color::FromHex(0xFF8FA3));
    }, "bouncing ball");
    SceneObject* screen = Box(card, "Video", 780, 110, 190, 133);
    auto* shown = screen->AddComponent<RawImage>();
    shown->SetRaycastTarget(false);
    auto* player = screen->AddComponent<VideoPlayer>();
    player->clip = clip;
    auto target = std::make_shared<RenderTexture>(player->Width(), player->Height());
    player->targetTexture = target;
    shown->SetRenderTexture(target);
    Label(card, "VideoCaption", clip->name, 760, 250, 230, 40, 26, TextAnchor::MiddleCenter, false, kSoftInk);

    // A tween sequence: a diamond gliding back and forth while its colour breathes.
    SceneObject* gem = Box(card, "Diamond", 640, 280, 64, 64);
    Image* gemImage = Icon(gem, "diamond.svg");
    DoAnchorPosX(gem->Transform(), gem->Transform().AnchoredPosition().x - 120, 1.4f)
        .SetEase(Ease::InOutQuad)
        .SetLoops(-1, LoopType::Yoyo);
    DoColor(*gemImage, Color{1, 1, 1, 0.45f}, 0.7f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  }

  Engine& _engine;
  std::string _assets;
};

}  // namespace

void RegisterGalleryScene(Engine& engine, std::string assetDir) {
  engine.RegisterScene(kGallerySceneName, [assetDir](Engine& e) { GalleryBuilder(e, assetDir).Build(); });
}

}  // namespace dm
