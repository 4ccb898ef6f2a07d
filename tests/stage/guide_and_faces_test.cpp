// The finger guide's circling, face groups' common phase, the free painter and the flip effect.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "stage/face_anim.h"
#include "stage/finger_nav.h"
#include "stage/painter.h"
#include "support/ui_fixture.h"

namespace dm {
namespace {

// Each test builds a small scene by hand, steps the fixture's clock and reads the outcome from the
// objects themselves: rotations, animation phase, painted pixels or a material value. animators
// and expectations are parallel lists that only the face test fills, one entry for each group.
class GuideAndFacesTest : public test::UiFixture {
 protected:
  std::vector<Animator*> animators;
  std::vector<float> expectations;
};

TEST_F(GuideAndFacesTest, FingerNavTurnsAQuarterPerSecondAndTheFingerStaysUpright) {
  SceneObject* guide = Create("Guide");
  SceneObject* finger = Create("Finger", guide);
  finger->Transform().SetAnchoredPosition({80, 0});
  auto* nav = guide->AddComponent<FingerNav>();
  nav->finger = finger;
  Step();
  const float start = guide->Transform().LocalRotation();
  RunFor(1.0);
  EXPECT_NEAR(guide->Transform().LocalRotation() - start, -90.0f, 2.0f);
  // The guide has turned by about 90 degrees by now, so the finger under it must turn the other
  // way to hold its own angle.
  EXPECT_NEAR(finger->Transform().Rotation(), 90.0f, 1e-3);
}

TEST_F(GuideAndFacesTest, FaceGroupStartsEveryFaceAtTheOffsetModuloItsLength) {
  for (const auto& [offset, expected] : {std::pair{2.5f, 0.5f}, {0.0f, 0.0f}}) {
    // The batch stays open for the whole round, so the links, the offset and the blink state are
    // in place before it closes.
    CreationBatch batch(engine);
    SceneObject* group = Create("Group");
    auto* phase = group->AddComponent<FaceAnim>();
    phase->Offset = offset;
    auto* faceGroup = group->AddComponent<FaceGroup>();
    faceGroup->_parent = phase;
    SceneObject* face = Create("Face", group);
    auto* animator = face->AddComponent<Animator>();
    AnimatorState blink;
    blink.name = "Blink";
    // With a length of 1, an offset of 2.5 leaves a phase of 0.5.
    blink.length = 1;
    animator->AddState(blink);
    animators.push_back(animator);
    expectations.push_back(expected);
  }
  Step();
  for (size_t i = 0; i < animators.size(); ++i) {
    EXPECT_NEAR(animators[i]->GetCurrentAnimatorStateInfo(0).normalizedTime, expectations[i], 0.02f) << i;
  }
}

TEST_F(GuideAndFacesTest, PainterPaintsAlongTheDragAndKeepsItAfterANewPress) {
  Canvas* canvas = MakeCanvas("Paint", RenderMode::Camera);
  SceneObject* surface = Create("Surface", &canvas->Owner());
  surface->Transform().Stretch();
  surface->AddComponent<Image>();
  auto* painter = surface->AddComponent<Painter>();
  painter->_canvas = canvas;
  Step();
  const Vector2 a = canvas->WorldToScreenPoint({300, 900, 0});
  const Vector2 b = canvas->WorldToScreenPoint({400, 900, 0});
  Drag(a, b, 5);
  const auto& texture = *painter->GetTexture();
  // The stroke runs along y 900 from x 300 to 400, so (350, 900) is its middle, while (350, 700)
  // lies 200 units away and must stay fully transparent.
  EXPECT_GT(texture.GetPixel(350, 900).a, 0.5f);
  EXPECT_EQ(texture.GetPixel(350, 700).a, 0.0f);
  Press(a);  // a new press only moves the start point
  Release(a);
  EXPECT_GT(texture.GetPixel(350, 900).a, 0.5f) << "the painting stays";
}

TEST_F(GuideAndFacesTest, FlipRunsFromOneToMinusOneInTwoSecondsThenHidesAndCanRestart) {
  SceneObject* object = Create("Flip");
  auto* image = object->AddComponent<Image>();
  auto* flip = object->AddComponent<FlipTest>();
  flip->Flip();
  RunFor(1.0);
  EXPECT_NEAR(image->GetMaterialFloat("_Flip"), 0.0f, 0.05f);
  EXPECT_TRUE(object->ActiveSelf());
  // Called half-way, at a value near 0, this starts over at 1; the 2.1 seconds below count from
  // here.
  flip->Flip();
  EXPECT_FLOAT_EQ(image->GetMaterialFloat("_Flip"), 1.0f);
  RunFor(2.1);
  EXPECT_FALSE(object->ActiveSelf());
  flip->Flip();
  EXPECT_TRUE(object->ActiveSelf());
}

}  // namespace
}  // namespace dm
