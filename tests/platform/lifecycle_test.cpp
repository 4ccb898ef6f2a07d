// Lifecycle order, liveness of references and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component.h"
#include "support/engine_fixture.h"

namespace dm {
namespace {

// Records component callbacks as "tag.Callback" strings and compares the lists with what the
// engine should have run. Recorder writes through the global pointer because the engine, not the
// test, makes the calls; LifecycleTest points it at its own vector for the length of one test. The
// tests build objects with Create, drive frames with Step and clear the vector between phases, so
// each comparison covers one phase. Later tests look at faults in callbacks, object lookup, scene
// changes and reparenting instead of the full order.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : _tag(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    // The null test matters during teardown: the derived destructor clears the pointer before the
    // vector dies and before the base fixture is torn down, so a callback arriving that late is
    // dropped instead of writing to a dead vector.
    if (g_events) g_events->push_back(_tag + "." + what);
  }
  std::string _tag;
};

class LifecycleTest : public test::EngineFixture {
 protected:
  LifecycleTest() { g_events = &events; }
  ~LifecycleTest() override { g_events = nullptr; }
  std::vector<std::string> events;
};

TEST_F(LifecycleTest, BatchWakesComponentsInCreationOrderThenStartsBeforeFirstUpdate) {
  {
    // The batch ends at the closing brace, and that is what releases the wake calls. Without the
    // inner scope the list checked below would still be empty.
    CreationBatch batch(engine);
    Create("a")->AddComponent<Recorder>("a");
    Create("b")->AddComponent<Recorder>("b");
    EXPECT_TRUE(events.empty()) << "nothing wakes while the batch is open";
  }
  // Awake and OnEnable come as a pair for each component, not all Awakes first. The frame below
  // works the other way: each phase runs over all components before the next phase begins.
  EXPECT_EQ(events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  events.clear();
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                              "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationAndStartsOnce) {
  SceneObject* parent = Create("parent");
  parent->SetActive(false);
  // The child's own flag is never switched off; it is inactive only through its parent, so the
  // later SetActive on the parent must reach down to it.
  SceneObject* child = Create("child", parent);
  child->AddComponent<Recorder>("c");
  Step();
  EXPECT_TRUE(events.empty());
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  // The off and on again happened before any Start, and clearing drops what it recorded. The next
  // frame must then show exactly one Start and no second Awake.
  events.clear();
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate"}));
  EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST_F(LifecycleTest, RefToDestroyedComponentReadsEmptyAndDereferenceIsALoggedFault) {
  SceneObject* object = Create("victim");
  Ref<Recorder> ref = object->AddComponent<Recorder>("v");
  Ref<SceneObject> objectRef = object;
  ASSERT_TRUE(ref);
  Destroy(object);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_FALSE(objectRef);
  EXPECT_EQ(ref.Get(), nullptr);
  // The arrow operator on a dead Ref throws before the component is touched, so the fault can be
  // caught instead of reading a destroyed object.
  EXPECT_THROW(ref->Enabled(), MissingReferenceError);
  // OnDisable and OnDestroy are already in the list although no frame has run since Destroy, so
  // both are called during Destroy itself.
  EXPECT_EQ(events, (std::vector<std::string>{"v.Awake", "v.OnEnable", "v.OnDisable", "v.OnDestroy"}));
  Step();  // memory is freed at the end of this frame; the Ref must stay safe
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyedComponentGetsNoFurtherCallbacks) {
  SceneObject* object = Create("o");
  auto* rec = object->AddComponent<Recorder>("r");
  Step();
  Destroy(rec);
  // Clearing after Destroy removes the OnDisable and OnDestroy records, leaving only callbacks
  // that come too late.
  events.clear();
  StepFrames(2);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
}

class Thrower : public Component {
 public:
  void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, ExceptionInOneComponentIsLoggedAndOthersStillRun) {
  // The throwing component is created first, so its Update comes before the recorder's. Finding
  // "g.Update" later shows that the loop went on past the exception.
  Create("bad")->AddComponent<Thrower>();
  Create("good")->AddComponent<Recorder>("g");
  Step();
  EXPECT_TRUE(log.Contains("exception in Thrower on 'bad' Update: boom"));
  EXPECT_NE(std::find(events.begin(), events.end(), "g.Update"), events.end());
}

TEST_F(LifecycleTest, EmptyRefDereferencedInUpdateIsCaughtByTheEngine) {
  struct UsesMissing : Component {
    // Nobody assigns this reference, so every Update raises the missing-reference error. The
    // engine has to catch it inside Step and name the component type in the log.
    Ref<Recorder> target;
    void Update() override { target->Enabled(); }
  };
  Create("user")->AddComponent<UsesMissing>();
  EXPECT_NO_THROW(Step());
  EXPECT_TRUE(log.Contains("UsesMissing"));
}

TEST_F(LifecycleTest, FindFirstActiveSkipsInactiveAndDestroyed) {
  SceneObject* a = Create("a");
  auto* ra = a->AddComponent<Recorder>("a");
  SceneObject* b = Create("b");
  auto* rb = b->AddComponent<Recorder>("b");
  EXPECT_EQ(engine.FindFirstActive<Recorder>(), ra);
  a->SetActive(false);
  EXPECT_EQ(engine.FindFirstActive<Recorder>(), rb);
  Destroy(b);
  // The first object still exists but is inactive and the second is destroyed, so a null result
  // needs both kinds to be skipped.
  EXPECT_EQ(engine.FindFirstActive<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, SceneLoadUnloadsAllButSurvivors) {
  engine.RegisterScene("One", [](Engine& e) {
    SceneObject* keeper = e.CreateObject("keeper");
    keeper->AddComponent<Recorder>("k");
    e.MarkSurvivor(keeper);
    e.CreateObject("temp")->AddComponent<Recorder>("t");
  });
  engine.RegisterScene("Two", [](Engine& e) { e.CreateObject("fresh"); });
  engine.LoadScene("One");
  Step();
  ASSERT_NE(engine.FindObject("temp"), nullptr);
  // The Ref follows this one object, not its name, so it reads true later only if the same keeper
  // lived through the load.
  Ref<SceneObject> keeper = engine.FindObject("keeper");
  engine.LoadScene("Two");
  // The results are checked only after a frame, so the test does not depend on whether LoadScene
  // switches at once or during the next Step.
  Step();
  EXPECT_EQ(engine.FindObject("temp"), nullptr);
  EXPECT_TRUE(keeper);
  EXPECT_NE(engine.FindObject("fresh"), nullptr);
  EXPECT_EQ(engine.ActiveSceneName(), "Two");
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorAndTheCurrentSceneStays) {
  Create("stay");
  engine.LoadScene("Nowhere");
  Step();
  EXPECT_TRUE(log.Contains("cannot load scene 'Nowhere'"));
  EXPECT_NE(engine.FindObject("stay"), nullptr);
}

TEST_F(LifecycleTest, SetParentKeepsWorldPlacement) {
  SceneObject* a = Create("a");
  a->Transform().SetAnchoredPosition({100, 50});
  a->Transform().SetLocalRotation(90);
  SceneObject* b = Create("b");
  b->Transform().SetAnchoredPosition({10, 20});
  // Passing true keeps the world placement, so the local values must change. From (100, 50) to
  // (10, 20) is (-90, -30); turned back by 90 degrees that is a local offset of (-30, 90), with a
  // local rotation of -90.
  b->SetParent(a, true);
  EXPECT_NEAR(b->Transform().Position().x, 10, 1e-3);
  EXPECT_NEAR(b->Transform().Position().y, 20, 1e-3);
  EXPECT_NEAR(b->Transform().Rotation(), 0, 1e-3);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(b->Path(), "a/b");
}

}  // namespace
}  // namespace dm
