// The animated switch: a value set before its start shows at once when it starts, a tap animates
// the colour over SWITCH_DURATION and the knob over half of it, and a second tap during the
// animation completes the first before starting its own.
#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace dm::test {
namespace {

// Steps frames and compares what the switch draws, its background colour and knob position, with
// its Value and the calls of OnValueChanged. SetValue changes the state silently; SwitchToggle,
// called directly or reached by a tap, flips it, reports at once and leaves an animation in
// sequence for later frames to carry out. A Step always comes between creating a switch and
// toggling it, because the start is what measures handlePosX, the distance the knob stands from
// the middle at either end.
class SettingsToggleTest : public SettingsFixture {};

TEST_F(SettingsToggleTest, TheStartShowsTheValueSetBeforeItWithoutAnimationOrCallback) {
  struct Case {
    bool value;
    float knobPlacedAt;  // where the scene put the knob; its distance is the travel
  };
  // The sign of the placement must not matter: 30 and -30 both give a travel of 30, and the side
  // comes from the value alone, on at +30 and off at -30. In {true, -30} the start therefore has
  // to move the knob across.
  const Case cases[] = {{true, 30}, {false, 30}, {true, -30}, {false, -30}, {true, 12.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << ", knob placed at " << c.knobPlacedAt);
    ToggleMobileUI* toggle = MakeSwitch(canvas, "Switch", c.knobPlacedAt);
    int callbacks = 0;
    toggle->OnValueChanged.Add([&](bool) { ++callbacks; });
    // The opposite value goes in first, so the check fails if the start keeps the earlier of two
    // calls or reports either of them.
    toggle->SetValue(!c.value);
    toggle->SetValue(c.value);
    EXPECT_FALSE(toggle->isStarted);
    Step();  // Start, then the animation step of the same frame
    EXPECT_TRUE(toggle->isStarted);
    EXPECT_FLOAT_EQ(toggle->handlePosX, std::fabs(c.knobPlacedAt));
    EXPECT_EQ(toggle->Value, c.value);
    EXPECT_TRUE(Shows(*toggle, c.value)) << "colour " << Background(*toggle).r << ", knob " << KnobX(*toggle);
    EXPECT_EQ(callbacks, 0);
    Destroy(&toggle->Owner());
    Step();
  }
}

TEST_F(SettingsToggleTest, SetValueAfterTheStartSnapsInTheNextFrameWithoutCallback) {
  ToggleMobileUI* toggle = MakeSwitch(canvas, "Switch", 30);
  toggle->SetValue(true);
  Step();
  int callbacks = 0;
  toggle->OnValueChanged.Add([&](bool) { ++callbacks; });
  // The switch starts on, so each of these values differs from the one before and every pass has a
  // real change to show.
  for (bool value : {false, true, false}) {
    SCOPED_TRACE(value);
    toggle->SetValue(value);
    Step();
    EXPECT_TRUE(Shows(*toggle, value));
  }
  EXPECT_EQ(callbacks, 0);
}

TEST_F(SettingsToggleTest, ATapAnimatesTheColourOverSwitchDurationAndTheKnobOverHalfOfIt) {
  for (bool startValue : {false, true}) {
    SCOPED_TRACE(testing::Message() << "starting " << (startValue ? "on" : "off"));
    ToggleMobileUI* toggle = MakeSwitch(canvas, "Switch", 30);
    toggle->SetValue(startValue);
    Step();
    std::vector<bool> reported;
    toggle->OnValueChanged.Add([&](bool v) { reported.push_back(v); });

    toggle->SwitchToggle();  // between frames: the next frame shows the start
    // Checked before any frame has run: the report and the new Value come from the call itself,
    // not from the animation's end.
    EXPECT_EQ(reported, std::vector<bool>{!startValue});
    EXPECT_EQ(toggle->Value, !startValue);
    const Color endColor = !startValue ? ToggleMobileUI::ON_BG_COLOR : ToggleMobileUI::OFF_BG_COLOR;
    const float endX = !startValue ? toggle->handlePosX : -toggle->handlePosX;
    Step();
    // Read after the first frame, which still shows the starting state. Measured from the call
    // instead, every bound below would be off by a frame.
    const double shownAt = engine.Time();
    bool colourMoved = false;
    const float colourDuration = ToggleMobileUI::SWITCH_DURATION;
    const float knobDuration = ToggleMobileUI::SWITCH_DURATION * 0.5f;
    // Runs 0.05 s past the end, so that the last check, which needs more than 0.01 s past it, gets
    // frames to look at.
    while (engine.Time() - shownAt < colourDuration + 0.05) {
      Step();
      const double along = engine.Time() - shownAt;
      SCOPED_TRACE(testing::Message() << along << " s along");
      const bool knobThere = Near(KnobX(*toggle), endX);
      const bool colourThere = Near(Background(*toggle), endColor);
      // The 0.01 s on either side of an end are left unchecked, since rounding may put the arrival
      // in the frame before or after it.
      if (along < knobDuration - 0.01) { EXPECT_FALSE(knobThere); }
      if (along > knobDuration + 0.01) { EXPECT_TRUE(knobThere); }
      if (along < colourDuration - 0.01) {
        EXPECT_FALSE(colourThere);
        // Remembers that some frame showed a colour away from the start, while the line above
        // rules out the end colour. A background that held still and then jumped would pass the
        // other checks but not this one.
        colourMoved = colourMoved || !Near(Background(*toggle), startValue ? ToggleMobileUI::ON_BG_COLOR
                                                                           : ToggleMobileUI::OFF_BG_COLOR);
      }
      if (along > colourDuration + 0.01) { EXPECT_TRUE(colourThere); }
    }
    EXPECT_TRUE(colourMoved) << "the colour jumped instead of fading";
    EXPECT_TRUE(Shows(*toggle, !startValue));
    EXPECT_EQ(reported.size(), 1u);
    Destroy(&toggle->Owner());
    Step();
  }
}

TEST_F(SettingsToggleTest, TwoQuickTapsLeaveTheStartStateWithTheFirstAnimationCompletedFirst) {
  struct Case {
    bool startValue;
    int framesBetween;  // all well inside SWITCH_DURATION (21.6 frames)
  };
  // With 21.6 frames for the colour, the knob is done after about 10.8. So 0 interrupts before
  // anything has moved, 3 while both move, 12 when the knob has arrived but the colour still
  // fades, and 20 just before the end.
  const Case cases[] = {{true, 0}, {true, 3}, {false, 3}, {true, 12}, {false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startValue << ", " << c.framesBetween << " frames apart");
    ToggleMobileUI* toggle = MakeSwitch(canvas, "Switch", 30);
    toggle->SetValue(c.startValue);
    Step();
    std::vector<bool> reported;
    toggle->OnValueChanged.Add([&](bool v) { reported.push_back(v); });

    toggle->SwitchToggle();
    // Kept apart because the second toggle puts a new animation into toggle->sequence; through
    // this handle the first one can still be asked whether it is over.
    Sequence first = toggle->sequence;
    StepFrames(c.framesBetween);
    // Stops the test if the gap was too long, since the checks below would then pass without any
    // interruption.
    ASSERT_TRUE(first.IsActive()) << "the first animation should still be running";
    toggle->SwitchToggle();
    // Before the second animation has moved anything, the first one stands at its end.
    EXPECT_FALSE(first.IsActive());
    // Shows that the first animation was completed and not merely dropped: with 3 frames between
    // the taps, colour and knob were still on their way a moment ago.
    EXPECT_TRUE(Shows(*toggle, !c.startValue));
    EXPECT_TRUE(toggle->sequence.IsActive());

    RunFor(ToggleMobileUI::SWITCH_DURATION + 0.05);
    EXPECT_EQ(toggle->Value, c.startValue);
    EXPECT_TRUE(Shows(*toggle, c.startValue));
    // Completing the first animation early must add no report. Starting on, the list is false,
    // then true.
    EXPECT_EQ(reported, (std::vector<bool>{!c.startValue, c.startValue}));
    Destroy(&toggle->Owner());
    Step();
  }
}

TEST_F(SettingsToggleTest, ATapThroughTheEventSystemFlipsTheSwitch) {
  ToggleMobileUI* toggle = MakeSwitch(canvas, "Switch", 30);
  toggle->SetValue(true);
  Step();
  std::vector<bool> reported;
  toggle->OnValueChanged.Add([&](bool v) { reported.push_back(v); });
  // An odd number of taps, with no wait for an animation to end, so a switch that starts on must
  // finish off and a lost tap would show.
  TapObject(&toggle->Owner());
  TapObject(&toggle->Owner());
  TapObject(&toggle->Owner());
  RunFor(ToggleMobileUI::SWITCH_DURATION + 0.05);
  EXPECT_EQ(reported, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Shows(*toggle, false));
}

}  // namespace
}  // namespace dm::test
