// Pointer dispatch: down/up/click, the drag threshold, drags outside the target, enter/exit,
// bubbling to handlers on ancestors, and faults inside handlers.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/event_data.h"
#include "platform/ui/screen.h"
#include "support/ui_fixture.h"

namespace dm::test {
namespace {

// Drives the event system with injected pointer gestures and checks which handlers are called and
// in what order. The handler components append "Name:Event" to one shared log through g_log, which
// points at the running fixture's log_ and is null outside a fixture. A test typically sends
// gestures, calls Take to fetch and empty the log, and compares the result with the expected
// sequence. The Recorder on the default target also keeps details of the last press and drag for
// checks that the order alone cannot make.
std::vector<std::string>* g_log = nullptr;

// Records every event it receives as "Name:Event".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  void OnPointerEnter(PointerEventData&) override { Note("Enter"); }
  void OnPointerExit(PointerEventData&) override { Note("Exit"); }
  void OnPointerDown(PointerEventData& e) override {
    Note("Down");
    // On an overlay canvas world units are screen pixels, so a press at x = 270 is expected to
    // leave 270 here.
    lastWorld = e.pointerCurrentRaycast.worldPosition;
  }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }
  void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
  void OnDrag(PointerEventData& e) override {
    Note("Drag");
    lastDelta = e.delta;
    // The object under the pointer during a drag may differ from the one receiving it; an empty
    // name records that nothing was hit.
    lastDragHit = e.pointerCurrentRaycast.IsValid() ? e.pointerCurrentRaycast.sceneObject->Name() : "";
    // Read inside the callback, so a test can tell that Input already holds the new position when
    // handlers run.
    pointerDuringDrag = Input::PointerPosition();
  }
  void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }

  Vector3 lastWorld;
  Vector2 lastDelta;
  Vector2 pointerDuringDrag;
  std::string lastDragHit;

 private:
  void Note(const char* what) {
    if (g_log) g_log->push_back(Name() + ":" + what);
  }
};

// Only a click handler, like a plain button.
class ClickOnly : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override {
    if (g_log) g_log->push_back(Name() + ":Click");
  }
};

// Press, up and click, like a button.
class Pressable : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  void OnPointerDown(PointerEventData&) override { Note("Down"); }
  void OnPointerUp(PointerEventData&) override { Note("Up"); }
  void OnPointerClick(PointerEventData&) override { Note("Click"); }

 private:
  void Note(const char* what) {
    if (g_log) g_log->push_back(Name() + ":" + what);
  }
};

// Drags only, like a scroll view.
class DragOnly : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Note("Drag"); }
  void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }

 private:
  void Note(const char* what) {
    if (g_log) g_log->push_back(Name() + ":" + what);
  }
};

class Thrower : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
};

using Events_ = std::vector<std::string>;

class EventSystemTest : public UiFixture {
 protected:
  EventSystemTest() { g_log = &log_; }
  // Runs before log_ and the base fixture are destroyed, so a handler called during their teardown
  // finds null instead of a dead log.
  ~EventSystemTest() override { g_log = nullptr; }

  void SetUp() override {
    canvas = MakeCanvas();
    // Target: 200 × 200 canvas units = 100 × 100 screen px around (270, 480).
    target = MakeTarget(&canvas->Owner(), "Target", {200, 200});
    recorder = target->AddComponent<Recorder>();
    Step();
  }
  Events_ Take() {
    Events_ out;
    // Swapping empties log_ but keeps the object itself, so g_log stays valid and the next Take
    // returns just the newer events.
    out.swap(log_);
    return out;
  }

  Canvas* canvas = nullptr;
  SceneObject* target = nullptr;
  Recorder* recorder = nullptr;
  Events_ log_;
};

TEST_F(EventSystemTest, TapWithoutMovementClicks) {
  Tap({270, 480});
  // Enter appears because this press is the first time the pointer comes over the target; Up
  // precedes Click.
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Down", "Target:Up", "Target:Click"}));
  EXPECT_NEAR(recorder->lastWorld.x, 270, 1e-3);
}

TEST_F(EventSystemTest, MovementBelowTheThresholdStillClicksAndSendsNoDrag) {
  // 5 reference px at a 540-wide screen is 2.5 screen px.
  EXPECT_FLOAT_EQ(Events().DragThresholdPixels(), 2.5f);
  Press({270, 480});
  // 2 pixels stay under the 2.5-pixel threshold.
  MoveTo({272, 480});
  Release({272, 480});
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Down", "Target:Up", "Target:Click"}));
}

TEST_F(EventSystemTest, MovementPastTheThresholdDragsEveryMoveAndDoesNotClick) {
  Press({270, 480});
  // 3 pixels exceed the threshold, so this one move yields both BeginDrag and the first Drag; the
  // two later moves add one Drag each.
  MoveTo({273, 480});
  MoveTo({274, 480});
  MoveTo({290, 490});
  Release({290, 490});
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Down", "Target:BeginDrag", "Target:Drag", "Target:Drag",
                             "Target:Drag", "Target:Up", "Target:EndDrag"}));
  // The delta runs from the previous move at (274, 480), not from the press point: 290 − 274 = 16
  // and 490 − 480 = 10.
  EXPECT_EQ(recorder->lastDelta, (Vector2{16, 10}));
}

TEST_F(EventSystemTest, DragKeepsGoingToThePressedObjectOutsideItAndEnterExitFollowTheHover) {
  MakeTarget(&canvas->Owner(), "Other", {100, 100}, {400, 0});  // around screen (470, 480)
  Press({270, 480});
  // Starts the drag while still inside the target, whose right edge is at 320; Take then drops
  // these first events.
  MoveTo({300, 480});
  Take();
  MoveTo({470, 480});  // over Other
  // The hover change is reported before the drag. Other has no handlers, so its own enter leaves
  // no entry.
  EXPECT_EQ(Take(), (Events_{"Target:Exit", "Target:Drag"}));
  EXPECT_EQ(recorder->lastDragHit, "Other");
  EXPECT_EQ(recorder->pointerDuringDrag, (Vector2{470, 480}));
  MoveTo({10, 10});  // over nothing
  // No second Exit: the target was already left on the previous move.
  EXPECT_EQ(Take(), (Events_{"Target:Drag"}));
  EXPECT_EQ(recorder->lastDragHit, "");
  MoveTo({270, 480});
  Release({270, 480});
  // Back inside: enter again; a drag never clicks, even when released over the pressed object.
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Drag", "Target:Up", "Target:EndDrag"}));
}

TEST_F(EventSystemTest, ReleaseOverAnotherButtonClicksNeither) {
  MakeTarget(&canvas->Owner(), "A", {100, 100}, {-400, 0})->AddComponent<ClickOnly>();  // screen (70, 480)
  MakeTarget(&canvas->Owner(), "B", {100, 100}, {400, 0})->AddComponent<ClickOnly>();   // screen (470, 480)
  Press({70, 480});
  Release({470, 480});
  // A click needs press and release to resolve to the same click handler. Neither point touches
  // the target, which spans x 220 to 320, so its Recorder stays silent too.
  EXPECT_TRUE(Take().empty());
  // A normal tap afterwards shows that the failed gesture leaves no state behind that blocks the
  // next click.
  Tap({70, 480});
  EXPECT_EQ(Take(), (Events_{"A:Click"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheFirstAncestorThatHandlesThem) {
  // A label inside the target has no handler: the target handles everything.
  MakeTarget(target, "Label", {100, 40});
  Tap({270, 480});
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Down", "Target:Up", "Target:Click"}));
  // A child with its own handlers takes the events; the target, still hovered, gets no new enter.
  SceneObject* icon = MakeTarget(target, "Icon", {100, 40}, {0, 60});  // screen y 500 … 520
  icon->AddComponent<Recorder>();
  Tap({270, 510});
  // Down, Up and Click stop at the icon and do not go on to the target. The pointer is still
  // inside the target after the previous tap, hence no Target:Enter.
  EXPECT_EQ(Take(), (Events_{"Icon:Enter", "Icon:Down", "Icon:Up", "Icon:Click"}));
}

TEST_F(EventSystemTest, DragOnAnAncestorCancelsThePressOfAButtonInsideIt) {
  // A list item inside a draggable list: dragging scrolls, the item gets its up and never clicks.
  SceneObject* list = MakeTarget(&canvas->Owner(), "List", {400, 400}, {0, -400});  // screen y 180 … 380
  list->AddComponent<DragOnly>();
  // The item handles presses but no drags, and the list the reverse, so one gesture has two
  // different receivers.
  MakeTarget(list, "Item", {100, 100})->AddComponent<Pressable>();  // screen y 255 … 305
  Take();
  Press({270, 280});
  // 20 pixels pass the threshold in a single move, which begins the list's drag and withdraws the
  // item's press.
  MoveTo({270, 300});
  MoveTo({270, 310});
  Release({270, 310});
  // Item:Up comes between BeginDrag and the first Drag because the press is cancelled when another
  // object takes the drag. The release then brings only EndDrag. Where one object handles both, as
  // in the threshold test, Up waits for the release.
  EXPECT_EQ(Take(), (Events_{"Item:Down", "List:BeginDrag", "Item:Up", "List:Drag", "List:Drag", "List:EndDrag"}));
}

TEST_F(EventSystemTest, EnterAndExitWalkTheHierarchyToTheCommonAncestor) {
  // 50 canvas units are 25 screen pixels, so the child spans x 257.5 to 282.5.
  SceneObject* child = MakeTarget(target, "Child", {50, 50});
  child->AddComponent<Recorder>();
  MoveTo({270, 480});
  // Enter goes from the innermost object outwards.
  EXPECT_EQ(Take(), (Events_{"Child:Enter", "Target:Enter"}));
  MoveTo({300, 480});  // still inside Target, off Child
  // Target is the common ancestor of the old and new hover, so it gets neither an Exit nor a
  // second Enter.
  EXPECT_EQ(Take(), (Events_{"Child:Exit"}));
  MoveTo({10, 10});
  EXPECT_EQ(Take(), (Events_{"Target:Exit"}));
}

TEST_F(EventSystemTest, AFaultyHandlerIsLoggedAndDispatchGoesOn) {
  // Sits on the same object as the Recorder, so the expected Down entry shows that one handler's
  // exception does not keep the other from its call.
  target->AddComponent<Thrower>();
  Tap({270, 480});
  EXPECT_EQ(Take(), (Events_{"Target:Enter", "Target:Down", "Target:Up", "Target:Click"}));
  // This is the fixture's inherited message log, not log_, which holds the handler events.
  EXPECT_TRUE(log.Contains("exception in"));
  EXPECT_TRUE(log.Contains("OnPointerDown"));
}

TEST_F(EventSystemTest, InputStateTracksThePointer) {
  Events().InjectPointerDown({100, 200});
  // Injecting only queues the event; Input changes when Step processes it.
  EXPECT_EQ(Events().PendingCount(), 1);
  Step();
  EXPECT_EQ(Input::PointerPosition(), (Vector2{100, 200}));
  EXPECT_TRUE(Input::PointerPressed());
  EXPECT_TRUE(Input::PointerDownThisFrame());
  Step();
  // The down flag lasts one frame, although the pointer is still held.
  EXPECT_FALSE(Input::PointerDownThisFrame());
  Release({120, 210});
  EXPECT_FALSE(Input::PointerPressed());
  EXPECT_TRUE(Input::PointerUpThisFrame());
}

TEST_F(EventSystemTest, PositionsThatAreNotNumbersAreDropped) {
  // Sets a known position, so that the check after the dropped events has something to compare
  // with.
  MoveTo({270, 480});
  Take();
  Events().InjectPointerDown({std::nanf(""), 480});
  Events().InjectPointerMove({270, INFINITY});
  // Refused at injection, before any frame runs; one non-finite coordinate is enough, x in the
  // first event and y in the second.
  EXPECT_EQ(Events().PendingCount(), 0);
  EXPECT_EQ(log.Count("pointer event ignored"), 2);
  Step();
  EXPECT_EQ(Input::PointerPosition(), (Vector2{270, 480}));
  EXPECT_TRUE(Take().empty());
}

TEST_F(EventSystemTest, DestroyingThePressedObjectMidGestureIsSafe) {
  Press({270, 480});
  // 30 pixels start the drag, so the object is destroyed with both a press and a drag in progress.
  MoveTo({300, 480});
  Destroy(target);
  MoveTo({310, 480});
  Release({310, 480});
  Events_ events = Take();
  // The last entry is the Drag from before Destroy: the later move and release bring no Drag, Up
  // or EndDrag.
  EXPECT_EQ(events.back(), "Target:Drag");  // nothing after the destruction
}

}  // namespace
}  // namespace dm::test
