// Building the cross-promotion button from the promoted games of the settings.
#include "shell/cross_promo_scene.h"

#include "platform/anim/video_player.h"
#include "platform/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "scenes/scene_kit.h"
#include "shell/our_games_video_clip.h"
#include "shell/promo_clips.h"
#include "shell/telop_localization.h"

namespace dm {
namespace {

// Right of Next (560 wide, centred, 230 above the bottom): clear of its right edge and its coin
// badge, under the settings button's shadow (315) and above the banner strip (140).
constexpr Vector2 kButtonSize{212, 168};
constexpr Vector2 kButtonPosition{-114, 228};
constexpr float kVideoSide = 92;
constexpr float kCorner = 28;

}  // namespace

std::vector<OurGameVideoDataSet> PromotedGameEntries(const Settings& settings) {
  std::vector<OurGameVideoDataSet> entries;
  for (const PromotedGame& game : settings.PromotedGames()) {
    entries.push_back({MakePromoClip(game.clip), game.name, game.urlAndroid, game.urlIos});
  }
  return entries;
}

Button* BuildCrossPromoButton(SceneKit& kit, SceneObject* hud, const Settings& settings) {
  SceneObject* object = kit.Node(hud, "BtnCrossPromo", {1, 0}, kButtonSize, kButtonPosition);
  kit.Panel(kit.Node(object, "Shadow", {0.5f, 0.5f}, kButtonSize, {0, -10}), palette::kShadow, {.cornerRadius = kCorner});
  Image* face = kit.Panel(kit.Stretched(object, "Face"), palette::kPaper, {.cornerRadius = kCorner, .raycast = Raycast::On});
  auto* button = object->AddComponent<Button>();
  button->SetTargetGraphic(face);

  SceneObject* caption = kit.Node(object, "CrossPromoTelop", {0.5f, 1}, {190, 32}, {0, -21});
  Image* telop = kit.Picture(caption, "ui/crosspromo/caption_en.svg");
  auto* localization = caption->AddComponent<TelopLocalization>();
  localization->_telop = telop;
  localization->_jpSprite = Sprite::FromFile(kit.Asset("ui/crosspromo/caption_ja.svg"));

  SceneObject* video = kit.Node(object, "CrossPromoVideo", {0.5f, 0.5f}, {kVideoSide, kVideoSide}, {0, -4});
  auto* raw = video->AddComponent<RawImage>();
  raw->SetRaycastTarget(false);
  auto* player = video->AddComponent<VideoPlayer>();

  SceneObject* name = kit.Node(object, "CrossPromoAppName", {0.5f, 0}, {204, 28}, {0, 19});
  Text* appName = kit.Label(name, "", {.size = 25, .wrap = TextWrap::SingleLine, .minSize = 18});

  auto* clip = object->AddComponent<OurGamesVideoClip>();
  clip->_videoPlayer = player;
  clip->_ourGameDatas = PromotedGameEntries(settings);
  // The player starts with a clip of the size all clips share, so the picture is sized before the pick.
  if (!clip->_ourGameDatas.empty()) player->clip = clip->_ourGameDatas.front().Clip;
  clip->_rawImageForVideo = raw;
  clip->_appName = appName;
  const Ref<OurGamesVideoClip> opener(clip);
  button->onClick.AddListener([opener] {
    if (OurGamesVideoClip* live = opener.Get()) live->OpenURL();
  });
  return button;
}

}  // namespace dm
