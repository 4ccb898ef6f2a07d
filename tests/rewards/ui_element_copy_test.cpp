// Copies of a picture element: looks, placement and children carried over, behaviour left out.
#include <gtest/gtest.h>

#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "rewards/ui_element_copy.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Builds a picture element with unusual values, copies it under another parent with CopyUiElement
// and compares the two. The source gets a rotated, scaled placement, an image with non-default
// settings, a hidden child and a component that is not a picture, so that a part the copy forgets
// shows up as a failed check. The source is checked at the end too, since copying must not move or
// change it.
class UiElementCopyTest : public UiFixture {};

TEST_F(UiElementCopyTest, CopyCarriesPlacementImagesAndChildren) {
  SceneObject* parent = &MakeCanvas("Hud")->Owner();
  SceneObject* source = Create("Gem", parent);
  source->SetLayer(5);
  // The x and y values differ in each pair, so swapped axes would be noticed.
  source->Transform().Place({0.25f, 0.75f}, {48, 36}, {12, -7}, {0.2f, 0.8f});
  source->Transform().SetLocalRotation(30);
  source->Transform().SetLocalScale({2, 3, 1});
  auto* image = source->AddComponent<Image>(Sprite::FromFile(std::string(DOODLEMERE_ASSET_DIR) + "/ui/diamond.svg"));
  image->SetColor(Color{0.2f, 0.4f, 0.6f, 0.8f});
  image->preserveAspect = true;
  image->cornerRadius = 6;
  image->SetRaycastTarget(false);
  SceneObject* shine = Create("Shine", source);
  shine->Transform().Place({1, 1}, {10, 10}, {-3, -3});
  shine->AddComponent<Image>()->SetColor(Color::White());
  // A hidden child checks that the copy takes over the child's own active flag instead of showing
  // it.
  shine->SetActive(false);
  struct Behaviour : Component {};
  source->AddComponent<Behaviour>();

  SceneObject* other = Create("Other", parent);
  SceneObject* copy = CopyUiElement(*source, other);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->Parent(), other);
  EXPECT_EQ(copy->Name(), "Gem");
  EXPECT_EQ(copy->Layer(), 5);
  const RectTransform& t = copy->Transform();
  EXPECT_EQ(t.AnchorMin().x, 0.25f);
  EXPECT_EQ(t.AnchorMax().y, 0.75f);
  EXPECT_EQ(t.Pivot().x, 0.2f);
  EXPECT_EQ(t.SizeDelta().x, 48);
  EXPECT_EQ(t.SizeDelta().y, 36);
  EXPECT_EQ(t.AnchoredPosition().y, -7);
  EXPECT_EQ(t.LocalRotation(), 30);
  EXPECT_EQ(t.LocalScale().y, 3);
  auto* copiedImage = copy->GetComponent<Image>();
  ASSERT_NE(copiedImage, nullptr);
  // The copy has an Image component of its own, while its sprite refers to the same picture as the
  // source's.
  EXPECT_NE(copiedImage, image);
  EXPECT_EQ(copiedImage->GetSprite().image, image->GetSprite().image);
  EXPECT_EQ(copiedImage->GetColor().b, 0.6f);
  EXPECT_TRUE(copiedImage->preserveAspect);
  EXPECT_EQ(copiedImage->cornerRadius, 6);
  EXPECT_FALSE(copiedImage->RaycastTarget());
  // A component of a type local to this test stands for behaviour, which the copy must leave
  // behind.
  EXPECT_EQ(copy->GetComponent<Behaviour>(), nullptr);
  ASSERT_EQ(copy->ChildCount(), 1);
  EXPECT_EQ(copy->Child(0)->Name(), "Shine");
  EXPECT_FALSE(copy->Child(0)->ActiveSelf());
  EXPECT_NE(copy->Child(0)->GetComponent<Image>(), nullptr);
  // The source is untouched.
  EXPECT_EQ(source->ChildCount(), 1);
  EXPECT_EQ(source->Parent(), parent);
}

}  // namespace
}  // namespace dm::test
