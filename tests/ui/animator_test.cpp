// Animator states: keyframed child properties, Play at a normalized time, speed, parameters,
// looping and state info.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Runs an Animator on a "Face" object with an "Eye" child through two shared states: a looping
// two-second Blink that turns the eye and switches it off, and a half-second Shake that moves the
// face and hands over to Blink. Blink is added first, so it plays without a Play call. The tests
// step frames of 1/60 s and compare the animated properties with values worked out from the keys.
class AnimatorTest : public UiFixture {
 protected:
  void SetUp() override {
    Canvas* canvas = MakeCanvas();
    root = Create("Face", &canvas->Owner());
    eye = Create("Eye", root);
    animator = root->AddComponent<Animator>();
    AnimatorState blink("Blink", 2, true);
    // The rotation grows by 180 degrees per second, so an angle tells the time in the state: 90 at
    // 0.5 s, 270 at 1.5 s.
    blink.tracks.push_back({"Eye", AnimatedProperty::LocalRotation, {{0, 0}, {2, 360}}});
    blink.tracks.push_back({"Eye", AnimatedProperty::Active, {{0, 1}, {1, 0}, {2, 0}}});
    animator->AddState(blink);
    AnimatorState shake("Shake", 0.5f, false);
    shake.next = "Blink";
    // The empty path addresses the animator's own object instead of a child.
    shake.tracks.push_back({"", AnimatedProperty::AnchoredPositionX, {{0, 0}, {0.25f, 20}, {0.5f, 0}}});
    animator->AddState(shake);
  }
  SceneObject* root = nullptr;
  SceneObject* eye = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheFirstStatePlaysFromTheStartAndLoops) {
  const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Blink"));
  EXPECT_TRUE(info.IsName("Base Layer.Blink"));
  EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.Blink"));
  EXPECT_FLOAT_EQ(info.length, 2);
  // The first frame shows time 0 and the other 30 advance it, hence 31 frames for 0.5 s.
  StepFrames(31);  // 0.5 s
  EXPECT_NEAR(eye->Transform().LocalRotation(), 90, 1e-2);
  EXPECT_TRUE(eye->ActiveSelf());
  StepFrames(60);  // 1.5 s: the eye is closed
  EXPECT_FALSE(eye->ActiveSelf());
  StepFrames(60);  // 2.5 s: second loop
  // Normalized time keeps counting across loops: 2.5 s / 2 s = 1.25, while the pose uses the
  // fraction, 0.25 × 360 = 90 degrees.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f, 1e-3);
  EXPECT_NEAR(eye->Transform().LocalRotation(), 90, 1e-2);
  EXPECT_TRUE(eye->ActiveSelf());
}

TEST_F(AnimatorTest, PlayAtANormalizedTimeTakesEffectAtOnce) {
  Step();
  animator->Play("Blink", 0, 0.75f);
  // Read without a Step in between, so Play itself must apply the pose: 0.75 × 2 s = 1.5 s, which
  // is 270 degrees.
  EXPECT_NEAR(eye->Transform().LocalRotation(), 270, 1e-3);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5);
  Step();  // played between frames: the next frame shows that time, the one after advances it
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-5);
  Step();
  // One frame is 1/60 s of a 2 s state, so normalized time grows by 1/120.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f + 1.0f / 120, 1e-4);
  // Fixed-time restart of the current state (hash 0), as a face group does with its offset.
  animator->PlayInFixedTime(0, 0, std::fmod(2.5f, 2.0f));
  EXPECT_NEAR(eye->Transform().LocalRotation(), 90, 1e-3);
}

TEST_F(AnimatorTest, SpeedAndSpeedParameterScaleTime) {
  AnimatorState bar("Bar", 1, true);
  bar.speedParameter = "Speed";
  bar.tracks.push_back({"Eye", AnimatedProperty::LocalScaleX, {{0, 0}, {1, 1}}});
  animator->AddState(bar);
  animator->SetFloat("Speed", 0);
  animator->CrossFade("Bar", 0);
  StepFrames(30);
  // With the parameter at 0 the state's time stands still on its first key, however many frames
  // pass.
  EXPECT_FLOAT_EQ(eye->Transform().LocalScale().x, 0);
  animator->SetFloat("Speed", 1);
  animator->SetSpeed(2);
  // Parameter and animator speed multiply: 0.25 s × 1 × 2 = 0.5 s along a one-second ramp from 0
  // to 1.
  StepFrames(15);  // 0.25 s × 2
  EXPECT_NEAR(eye->Transform().LocalScale().x, 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1);
  EXPECT_FLOAT_EQ(animator->GetFloat("Unknown"), 0);
}

TEST_F(AnimatorTest, ANonLoopingStateMovesOnToItsNextState) {
  animator->Play("Shake");
  StepFrames(16);  // 0.25 s: the peak of the shake
  EXPECT_NEAR(root->Transform().AnchoredPosition().x, 20, 1e-2);
  // 36 frames in total show 35/60 s, about 0.58 s, which is past the 0.5 s end of Shake.
  StepFrames(20);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blink"));
  EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("Missing")));
  animator->Play("Missing");  // unknown states are ignored
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Blink"));
}

TEST_F(AnimatorTest, PerFrameCallbackSeesNormalizedTime) {
  float seen = -1;
  AnimatorState pulse("Pulse", 0.5f, true);
  pulse.onSample = [&](float t) { seen = t; };
  animator->AddState(pulse);
  animator->Play("Pulse");
  StepFrames(16);
  // The callback receives the fraction of the state, not seconds: 15 advancing frames are 0.25 s
  // of 0.5 s.
  EXPECT_NEAR(seen, 0.5f, 1e-4);
}

}  // namespace
}  // namespace dm::test
