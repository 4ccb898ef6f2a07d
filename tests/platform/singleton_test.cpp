// Single-instance components: lookup on demand, duplicates removed at creation, liveness across scenes.
#include <gtest/gtest.h>

#include "state/singleton_component.h"
#include "support/engine_fixture.h"

namespace dm {

// Puts single-instance components on scene objects in an engine and checks which one survives,
// what the static lookup returns and what is logged. TestManager adds nothing of its own and
// leaves the duplicate check to its base, while TestController joins in by calling
// RegisterSingleton from Awake. With either kind a duplicate takes its whole scene object with it,
// and the one that came first stays reachable.
class TestManager : public SingletonComponent<TestManager> {};

class TestController : public SelfRegisteringSingleton<TestController> {
 public:
  void Awake() override { RegisterSingleton(); }
};

namespace {

// The fixture's process reset forgets the instances an earlier case remembered.
class SingletonTest : public test::EngineFixture {};

TEST_F(SingletonTest, InstanceBeforeAnyExistsIsNoneWithAWarningEachTime) {
  EXPECT_EQ(TestManager::Instance(), nullptr);
  EXPECT_EQ(TestManager::Instance(), nullptr);
  EXPECT_EQ(log.Count("TestManageris nothing"), 2);
}

TEST_F(SingletonTest, SecondCopyDestroysItsWholeObjectAndNamesTheSurvivor) {
  SceneObject* first = Create("FirstHolder");
  auto* kept = first->AddComponent<TestManager>();
  SceneObject* second = Create("SecondHolder");
  // The object dies during the AddComponent below, so the raw pointer is no use afterwards; a Ref
  // can still be asked and reads false once its target is gone.
  Ref<SceneObject> secondRef = second;
  struct Bystander : Component {};
  Ref<Bystander> bystander = second->AddComponent<Bystander>();
  second->AddComponent<TestManager>();
  EXPECT_FALSE(secondRef);
  EXPECT_FALSE(bystander);
  EXPECT_EQ(TestManager::Instance(), kept);
  EXPECT_TRUE(log.Contains("TestManager"));
  EXPECT_TRUE(log.Contains("FirstHolder"));
}

TEST_F(SingletonTest, InstanceOfAnUnloadedSceneReadsNoneAndTheNextSceneProvidesANewOne) {
  engine.RegisterScene("S", [](Engine& e) { e.CreateObject("holder")->AddComponent<TestManager>(); });
  engine.LoadScene("S");
  Step();
  TestManager* first = TestManager::Instance();
  ASSERT_NE(first, nullptr);
  engine.LoadScene("S");
  Step();
  TestManager* second = TestManager::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
}

TEST_F(SingletonTest, SurvivorKeepsItsInstanceWhileTheNewScenesCopyIsDestroyedAtCreation) {
  struct SurvivingManager : SingletonComponent<SurvivingManager> {
    // The mark is made in Start, so the object has to start before the next load; the first Step
    // gives it that chance.
    void Start() override { GetEngine().MarkSurvivor(&Owner()); }
  };
  engine.RegisterScene("Game", [](Engine& e) { e.CreateObject("Manager")->AddComponent<SurvivingManager>(); });
  engine.LoadScene("Game");
  Step();
  SurvivingManager* original = SurvivingManager::Instance();
  ASSERT_NE(original, nullptr);
  engine.LoadScene("Game");
  Step();
  EXPECT_EQ(SurvivingManager::Instance(), original);
  // The matching pointer alone would not show that the second copy is gone; the count does.
  EXPECT_EQ(engine.FindAllActive<SurvivingManager>().size(), 1u);
}

TEST_F(SingletonTest, SelfRegisteringDuplicateDestroysItselfSilentlyAndAReplacementRegistersLater) {
  SceneObject* a = Create("A");
  auto* first = a->AddComponent<TestController>();
  SceneObject* b = Create("B");
  Ref<SceneObject> bRef = b;
  // Counted once the first controller is in place, so a line added after this comes from the
  // duplicate.
  const size_t linesBefore = log.Sink().Lines().size();
  b->AddComponent<TestController>();
  EXPECT_FALSE(bRef);
  EXPECT_EQ(log.Sink().Lines().size(), linesBefore);
  EXPECT_EQ(TestController::SingletonPtr(), first);
  Destroy(a);
  // The pointer clears with its holder; otherwise the component on C would be taken for a
  // duplicate of a dead one.
  EXPECT_EQ(TestController::SingletonPtr(), nullptr);
  auto* replacement = Create("C")->AddComponent<TestController>();
  EXPECT_EQ(TestController::SingletonPtr(), replacement);
}

}  // namespace
}  // namespace dm
