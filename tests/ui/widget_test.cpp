// Buttons, colour tweens, particles and video players.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/render_context.h"
#include "platform/ui/button.h"
#include "platform/anim/graphic_tweens.h"
#include "platform/ui/image.h"
#include "platform/anim/particle_system.h"
#include "platform/anim/video_player.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Drives widgets through the same input and frame stepping as a running scene and checks what they
// expose: click order, tint, particle lists and rendered pixels. Buttons are centred on a canvas
// built in SetUp, so a tap at (270, 480) reaches them. Particle tests derive from the same fixture
// and share one non-looping emitter setup that they adjust before Play. Video tests play a clip
// into a render texture and read the pixels back, with frames stepped at 1/60 s.
class WidgetTest : public UiFixture {
 protected:
  void SetUp() override { canvas = MakeCanvas(); }
  Button* MakeButton(const char* name) {
    SceneObject* o = Create(name, &canvas->Owner());
    o->Transform().Place({0.5f, 0.5f}, {300, 120}, {0, 0});  // screen 150 × 60 around (270, 480)
    // The Image gives the button something to tint; the tint test asserts that TargetGraphic() is
    // not null.
    o->AddComponent<Image>();
    return o->AddComponent<Button>();
  }
  Canvas* canvas = nullptr;
};

TEST_F(WidgetTest, ButtonClickRunsListenersThenStreamSubscribersAndNotWhenNonInteractable) {
  Button* button = MakeButton("BtnNext");
  std::vector<int> calls;
  button->onClick.AddListener([&] { calls.push_back(1); });
  Subscription s = button->OnClickAsObservable().Subscribe([&] { calls.push_back(2); });
  Tap({270, 480});
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  button->SetInteractable(false);
  Tap({270, 480});
  EXPECT_EQ(calls.size(), 2u);
  button->SetInteractable(true);
  // Clears only the listeners held by onClick. The stream subscription stays, so the next tap adds
  // a single 2, and it takes Dispose to silence that one.
  button->onClick.RemoveAllListeners();
  Tap({270, 480});
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
  s.Dispose();
  Tap({270, 480});
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WidgetTest, ButtonTintsItsGraphicWhilePressedAndWhenDisabled) {
  Button* button = MakeButton("Btn");
  Graphic* g = button->TargetGraphic();
  ASSERT_NE(g, nullptr);
  Press({270, 480});
  // The tint is kept apart from the graphic's colour, so pressing or disabling a button never
  // overwrites a colour set elsewhere.
  EXPECT_EQ(g->GetTint(), button->pressedColor);
  Release({270, 480});
  EXPECT_EQ(g->GetTint(), button->normalColor);
  button->SetInteractable(false);
  EXPECT_EQ(g->GetTint(), button->disabledColor);
  EXPECT_EQ(g->GetColor(), Color::White());  // the colour itself is left to game code
}

TEST_F(WidgetTest, ColourAndAnchorTweensJoinedThenCompletedJumpToTheEnd) {
  // The settings switch: background colour and knob position together, completed by a second tap.
  Button* button = MakeButton("Toggle");
  Image* bg = button->Owner().GetComponent<Image>();
  SceneObject* knob = Create("Knob", &button->Owner());
  knob->Transform().SetAnchoredPosition({-40, 0});
  const Color on{0.2f, 0.84f, 0.3f, 1};
  Sequence seq = Sequence::Create();
  // The knob takes half as long as the colour, and neither is done after 5 frames, so Complete has
  // to finish both parts rather than only the longer one.
  seq.Append(DoColor(*bg, on, 0.36f)).Join(DoAnchorPosX(knob->Transform(), 40, 0.18f));
  StepFrames(5);
  EXPECT_FALSE(bg->GetColor().Near(on, 0.01f));
  seq.Complete();
  EXPECT_TRUE(bg->GetColor().Near(on, 1e-5f));
  EXPECT_FLOAT_EQ(knob->Transform().AnchoredPosition().x, 40);
  // A zero duration still takes effect in the animation step, not in the call, so one Step is
  // needed before alpha is read.
  Tween fade = DoFade(*bg, 0, 0).SetEase(Ease::Linear);
  Step();
  EXPECT_FLOAT_EQ(bg->GetColor().a, 0);
  EXPECT_FALSE(fade.IsActive());
}

class ParticleTest : public WidgetTest {
 protected:
  // Builds a system that emits for 1 s without looping: a burst of 20 at time 0 plus 30 particles
  // per second. The seed is set before Play so that a run can be repeated exactly.
  ParticleSystem* MakeSystem(std::uint32_t seed) {
    SceneObject* o = Create("Confetti", &canvas->Owner());
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->randomSeed = seed;
    ps->main.gravity = 500;
    ps->main.startColor = MinMaxGradient::Palette({Color::Red(), Color::Blue(), Color::Green()});
    ps->emission.rateOverTime = 30;
    ps->emission.bursts.push_back({0, 20});
    ps->main.duration = 1;
    ps->main.loop = false;
    return ps;
  }
};

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
  ParticleSystem* a = MakeSystem(7);
  ParticleSystem* b = MakeSystem(7);
  ParticleSystem* c = MakeSystem(8);
  a->Play();
  b->Play();
  c->Play();
  StepFrames(20);
  ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
  // After about a third of a second the rate has added to the burst, so more than 20 proves that
  // both kinds of emission are being compared.
  ASSERT_GT(a->ParticleCount(), 20);
  bool differs = false;
  for (int i = 0; i < a->ParticleCount(); ++i) {
    const auto& p = a->Particles()[static_cast<size_t>(i)];
    const auto& q = b->Particles()[static_cast<size_t>(i)];
    // Exact equality is intended: equal seeds must give identical positions and colours, not
    // merely close ones.
    EXPECT_EQ(p.position, q.position);
    EXPECT_EQ(p.color, q.color);
    // The third system may hold a different number of particles, so the index is checked against
    // its count first. One differing position is enough to show that the seed matters.
    if (i < c->ParticleCount() && !(c->Particles()[static_cast<size_t>(i)].position == p.position)) differs = true;
  }
  EXPECT_TRUE(differs);
}

TEST_F(ParticleTest, BurstRateGravityStopAndClear) {
  ParticleSystem* ps = MakeSystem(3);
  // With the rate at zero only the burst emits, which makes the count exactly 20 and keeps index 0
  // on the same particle for the velocity check.
  ps->emission.rateOverTime = 0;
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();
  Step();
  EXPECT_EQ(ps->ParticleCount(), 20);  // the burst at time 0
  const float vy = ps->Particles()[0].velocity.y;
  Step();
  // One frame of gravity 500 changes the velocity by 500 / 60, about 8.33 units per second.
  EXPECT_NEAR(ps->Particles()[0].velocity.y, vy - 500.0f / 60, 1e-3);  // gravity pulls down
  // A plain Stop ends emission but lets living particles run out, so IsPlaying stays true until
  // the last one is gone.
  ps->Stop();
  EXPECT_TRUE(ps->IsPlaying());  // particles still alive
  EXPECT_FALSE(ps->IsEmitting());
  RunFor(2);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsPlaying());
  // Playing again restarts the system's time, so the burst at time 0 fires a second time.
  ps->Play();
  Step();
  EXPECT_EQ(ps->ParticleCount(), 20);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleTest, RateOverTimeEmitsSteadilyAndStartColourApplies) {
  ParticleSystem* ps = MakeSystem(5);
  ps->emission.bursts.clear();
  ps->emission.rateOverTime = 60;
  // A lifetime of 10 s outlasts the half second stepped, so no particle dies and the count equals
  // the number emitted: 60 per second for 0.5 s is 30, give or take one at the frame boundary.
  ps->main.startLifetime = 10;
  ps->main.startColor = Color::Blue();
  ps->Play();
  StepFrames(30);
  EXPECT_NEAR(ps->ParticleCount(), 30, 1);
  for (const auto& p : ps->Particles()) EXPECT_EQ(p.color, Color::Blue());
}

TEST_F(WidgetTest, VideoPlayerLoopsAGeneratedClipIntoItsRenderTexture) {
  const Color colours[3] = {Color::Red(), Color::Green(), Color::Blue()};
  // Three frames at 10 per second last 0.1 s each, or 6 engine frames, and the clip repeats after
  // 0.3 s. Each is filled with its own colour, so one centre pixel tells which frame was drawn.
  auto clip = VideoClip::Generate(32, 16, 3, 10, [&](RenderContext& rc, int frame, int) {
    rc.FillRect({0, 0, 32, 16}, colours[frame]);
  });
  ASSERT_EQ(clip->frames.size(), 3u);
  SceneObject* o = Create("Video", &canvas->Owner());
  auto* player = o->AddComponent<VideoPlayer>();
  player->clip = clip;
  EXPECT_EQ(player->Width(), 32);
  EXPECT_EQ(player->Height(), 16);
  // The size is taken from the player, which already knows it from the clip before any frame has
  // been stepped.
  auto target = std::make_shared<RenderTexture>(player->Width(), player->Height());
  player->targetTexture = target;
  Step();
  EXPECT_TRUE(target->ReadPixel(16, 8).Near(Color::Red(), 0.02f));
  StepFrames(6);  // 0.1 s: the second frame
  EXPECT_EQ(player->Frame(), 1);
  EXPECT_TRUE(target->ReadPixel(16, 8).Near(Color::Green(), 0.02f));
  StepFrames(12);  // 0.3 s: looped back to the first frame
  EXPECT_EQ(player->Frame(), 0);
  EXPECT_TRUE(target->ReadPixel(16, 8).Near(Color::Red(), 0.02f));
}

TEST_F(WidgetTest, VideoClipFromAMissingFolderIsEmptyWithAnErrorLine) {
  auto clip = VideoClip::FromFolder("/nonexistent/clip", 12);
  // A failed load still returns a clip object, just one without frames, so it can be given to a
  // player like any other.
  EXPECT_TRUE(clip->frames.empty());
  EXPECT_TRUE(log.Contains("video clip has no frames"));
  SceneObject* o = Create("Video", &canvas->Owner());
  auto* player = o->AddComponent<VideoPlayer>();
  player->clip = clip;
  player->targetTexture = std::make_shared<RenderTexture>(4, 4);
  StepFrames(3);  // plays nothing, fails nothing
  // Frame() is -1 when no frame has been shown, which keeps it distinct from 0, the first frame.
  EXPECT_EQ(player->Frame(), -1);
}

}  // namespace
}  // namespace dm::test
