// The reminders of one pause: texts by language and text number, fire times, cancelling on resume,
// the channel, and the count of starts from a reminder.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "analytics/analytics_event_sender.h"
#include "config/remote_config_data_store.h"
#include "notifications/fake_local_notifications.h"
#include "platform/backend/system_info.h"
#include "platform/services/services.h"
#include "shell/notification_manager.h"
#include "state/count_from_notification.h"
#include "support/engine_fixture.h"
#include "support/memory_store.h"

namespace dm {
namespace {

using namespace std::chrono_literals;

// Title and body of one reminder, both as the expected text and as what the service was given.
struct Text {
  std::string title;
  std::string body;
};

// Text number n is entry n - 1.
const std::vector<Text> kEnglish = {
    {"【Many people have difficulty in drawing this picture❗\uFE0F😫】", "Can you make her happy❓❤\uFE0F"},
    {"【Let's make her happy❗\uFE0F😫】", "She need your help💔"},
    {"【Can you draw it properly❓🧐】", "Let's make her happy ❗\uFE0F"},
    {"【Have fun drawing and make her happy❗\uFE0F 🥳】", "The more I draw, the happier she is❗\uFE0F😊"},
    {"【This must be hard to draw.🤔】", "I want to make her happy...😊"},
    {"【Something is missing😫】", "What do you think it is❓"},
    {"🔥【Afraid of a challenge❓】", "You have a lot of intelligence🤔"},
    {"🎨【Can you make perfect paint❓】", "Take a look❗\uFE0F"},
};
// Same order as the English table, so a text number picks the matching entry in either language.
// The escaped FE0F is an invisible selector asking for the emoji form of the sign before it;
// leaving one out makes the comparison fail although the text may look the same.
const std::vector<Text> kJapanese = {
    {"【だれもこの絵が描けない❗\uFE0F😫】", "あなたは彼女を幸せにできますか❓❤\uFE0F"},
    {"【あの子を幸せにしよう❗\uFE0F😫】", "あなただけが頼りです💔"},
    {"【あなたにはこの絵が正しく描けますか❓🧐】", "あの子を幸せにしよう❗\uFE0F"},
    {"【楽しく絵を描こう❗\uFE0F 🥳】", "描けば描くほどあの子が幸せになれる❗\uFE0F😊"},
    {"【これ描くの難しい...🤔】", "彼女に幸せになって欲しいのに...😢"},
    {"【なんか足りない❗\uFE0F😫】", "何が足りないのかな❓"},
    {"🔥【挑戦するのが怖い❓】", "賢いあなたならできるはず🤔"},
    {"🎨【あなたはカンペキに描ける❓】", "刮目せよ❗\uFE0F"},
};

// Keeps event names only. They are copied into strings, since a string_view need not outlive the
// call.
class RecordingAnalytics : public EventAnalyticsService {
 public:
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>&) override { events.emplace_back(name); }
  std::vector<std::string> events;
};

// Sets up the fakes but starts no manager, so a test can first choose a stored count, an opening
// reminder or a language.
class NotificationManagerTest : public test::EngineFixture {
 protected:
  NotificationManagerTest() {
    // The member initializers have already made both fakes by the time this body runs.
    Services::SetLocalNotifications(service);
    Services::SetEventAnalytics(analytics);
  }

  // The managers as the game scene has them, started.
  void StartManager(const std::string& language = "en", bool forDebug = false) {
    // Set before the components are added, so start-up already sees the chosen language.
    SystemInfo::SetLanguageOverride(language);
    SceneObject* managers = Create("Managers");
    config = managers->AddComponent<RemoteConfigDataStore>();
    managers->AddComponent<AnalyticsEventSender>();
    manager = Create("NotificationManager")->AddComponent<NotificationManager>();
    manager->forDebug = forDebug;
    // The manager and the fake read the same hand-set clock, so delays come out exact and a test
    // can move time for both.
    manager->SetClock([this] { return service->now; });
    // One frame lets Start run, which registers the channel and checks how the app was opened.
    Step();
  }

  std::vector<Text> HeldTexts() const {
    std::vector<Text> texts;
    for (const auto& s : service->held) texts.push_back({s.notification.title, s.notification.body});
    return texts;
  }
  // Measured from the clock as it is at the time of the call, so read them before moving now
  // unless the shift is meant to show.
  std::vector<std::chrono::seconds> HeldDelays() const {
    std::vector<std::chrono::seconds> delays;
    for (const auto& s : service->held) delays.push_back(s.notification.fireTime - service->now);
    return delays;
  }

  test::ScopedMemoryPrefs prefs;
  std::shared_ptr<test::FakeLocalNotifications> service = std::make_shared<test::FakeLocalNotifications>();
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  // The scene objects own both components. The pointers stay null until StartManager runs, and
  // tests that create a manager by hand leave config null.
  RemoteConfigDataStore* config = nullptr;
  NotificationManager* manager = nullptr;
};

// Compares in scheduling order. The numbers count from 1 and must lie within the table, as they
// are used as positions without a check.
void ExpectTexts(const std::vector<Text>& held, const std::vector<Text>& table, const std::vector<int>& numbers) {
  // Comes first so that the loop cannot read past the held texts. It leaves only this helper; the
  // calling test carries on.
  ASSERT_EQ(held.size(), numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const Text& want = table[static_cast<std::size_t>(numbers[i] - 1)];
    EXPECT_EQ(held[i].title, want.title) << "reminder " << i + 1;
    EXPECT_EQ(held[i].body, want.body) << "reminder " << i + 1;
  }
}

// One setting of PushTextNumberList and the text numbers that the eight reminders should then
// carry.
struct TextCase {
  const char* name;
  std::string language;
  std::optional<std::vector<int>> pushTextNumbers;  // nothing: the built-in list
  const std::vector<Text>* table;
  std::vector<int> expectedNumbers;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReminderTexts : public NotificationManagerTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ReminderTexts, EachReminderCarriesTheTextItsListEntryNames) {
  const TextCase& c = GetParam();
  StartManager(c.language);
  // Changed after Start, so the test also shows that the list is read when the app pauses.
  if (c.pushTextNumbers) config->PushTextNumberList.Value = *c.pushTextNumbers;
  engine.SendApplicationPause(true);
  ExpectTexts(HeldTexts(), *c.table, c.expectedNumbers);
}

// Reminder i, counted from 0, takes entry i modulo the list length. With {3, 1, 2} the eighth
// reminder has i = 7, and 7 % 3 = 1 picks the entry 1. The built-in seven wrap to text 1 in the
// same way, and a ninth entry is never reached.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReminderTexts,
    ::testing::Values(
        TextCase{"BuiltInListWrapsToTextOne", "en", std::nullopt, &kEnglish, {1, 2, 3, 4, 5, 6, 7, 1}},
        TextCase{"JapaneseBuiltIn", "ja", std::nullopt, &kJapanese, {1, 2, 3, 4, 5, 6, 7, 1}},
        TextCase{"EightEight", "en", std::vector<int>{8, 8}, &kEnglish, {8, 8, 8, 8, 8, 8, 8, 8}},
        TextCase{"JapaneseEightEight", "ja", std::vector<int>{8, 8}, &kJapanese, {8, 8, 8, 8, 8, 8, 8, 8}},
        TextCase{"ThreeEntriesRepeat", "en", std::vector<int>{3, 1, 2}, &kEnglish, {3, 1, 2, 3, 1, 2, 3, 1}},
        TextCase{"LongerListUsesItsFirstEight", "en", std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 8}, &kEnglish,
                 {8, 7, 6, 5, 4, 3, 2, 1}},
        TextCase{"OtherLanguagesGetEnglish", "fr", std::nullopt, &kEnglish, {1, 2, 3, 4, 5, 6, 7, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Spells the text out here instead of going through kJapanese, so the check does not depend on the
// table.
TEST_F(NotificationManagerTest, TheJapaneseFirstReminderReadsAsWritten) {
  StartManager("ja");
  engine.SendApplicationPause(true);
  ASSERT_FALSE(service->held.empty());
  EXPECT_EQ(service->held[0].notification.title, "【だれもこの絵が描けない❗\uFE0F😫】");
  EXPECT_EQ(service->held[0].notification.body, "あなたは彼女を幸せにできますか❓❤\uFE0F");
}

// Lists with entries that name no text, together with the numbers used in their place and the
// expected count of warnings.
struct OutOfRangeCase {
  const char* name;
  std::vector<int> pushTextNumbers;
  std::vector<int> expectedNumbers;
  int warnings;  // one per list entry outside 1..8
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class OutOfRangeEntries : public NotificationManagerTest, public ::testing::WithParamInterface<OutOfRangeCase> {};

// An entry that names no text gives its reminder the built-in text of that reminder.
TEST_P(OutOfRangeEntries, FallBackToTheBuiltInTextOfTheirReminder) {
  const OutOfRangeCase& c = GetParam();
  StartManager("en");
  config->PushTextNumberList.Value = c.pushTextNumbers;
  // Start-up may already have logged this name, so only lines added by the pause are counted.
  const int before = log.Count("PushTextNumberList");
  engine.SendApplicationPause(true);
  ExpectTexts(HeldTexts(), kEnglish, c.expectedNumbers);
  EXPECT_EQ(log.Count("PushTextNumberList") - before, c.warnings);
  EXPECT_FALSE(log.Contains("OnApplicationPause"));  // no fault escaped the handler
}

// In {2, -3, 4} the bad entry falls on reminders 2, 5 and 8, which get built-in texts 2, 5 and 1.
// It is used three times but warned about once. INT_MIN needs a range test before 1 is subtracted,
// as that would overflow. An empty list also gives one warning and then the built-in texts
// throughout.
INSTANTIATE_TEST_SUITE_P(
    Lists, OutOfRangeEntries,
    ::testing::Values(OutOfRangeCase{"Zero", {0}, {1, 2, 3, 4, 5, 6, 7, 1}, 1},
                      OutOfRangeCase{"Nine", {9, 8}, {1, 8, 3, 8, 5, 8, 7, 8}, 1},
                      OutOfRangeCase{"Negative", {2, -3, 4}, {2, 2, 4, 2, 5, 4, 2, 1}, 1},
                      OutOfRangeCase{"Extremes", {INT_MIN, INT_MAX}, {1, 2, 3, 4, 5, 6, 7, 1}, 2},
                      OutOfRangeCase{"EmptyList", {}, {1, 2, 3, 4, 5, 6, 7, 1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The eight delays expected in one mode, in scheduling order.
struct DelayCase {
  const char* name;
  bool forDebug;
  std::vector<std::chrono::seconds> delays;
};

void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class FireTimes : public NotificationManagerTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(FireTimes, CountFromThePauseOnTheDeviceClock) {
  StartManager("en", GetParam().forDebug);
  engine.SendApplicationPause(true);
  EXPECT_EQ(HeldDelays(), GetParam().delays);
}

// The normal delays are each six minutes short of 12, 24, 48 and so on up to 168 hours. Debug mode
// keeps the same pattern in seconds: 5, then 12 later, then steps of 24.
INSTANTIATE_TEST_SUITE_P(
    Modes, FireTimes,
    ::testing::Values(DelayCase{"Hours",
                                false,
                                {11h + 54min, 23h + 54min, 47h + 54min, 71h + 54min, 95h + 54min, 119h + 54min,
                                 143h + 54min, 167h + 54min}},
                      DelayCase{"DebugSeconds", true, {5s, 17s, 41s, 65s, 89s, 113s, 137s, 161s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotificationManagerTest, EveryReminderGoesOnTheChannelWithIconsAndBadge) {
  StartManager();
  engine.SendApplicationPause(true);
  ASSERT_EQ(service->held.size(), 8u);
  for (const auto& s : service->held) {
    EXPECT_EQ(s.channelId, "regularly");
    EXPECT_EQ(s.notification.smallIcon, "icon_s");
    EXPECT_EQ(s.notification.largeIcon, "icon_l");
    EXPECT_EQ(s.notification.badgeNumber, 1);
  }
  EXPECT_EQ(log.Count("DoNotification End"), 8);
  // 168 is the last reminder's full number of hours; its fire time is six minutes earlier.
  EXPECT_TRUE(log.Sink().ContainsExactly("push: 168"));
}

TEST_F(NotificationManagerTest, StartRegistersTheChannel) {
  StartManager();
  ASSERT_EQ(service->channels.size(), 1u);
  const NotificationChannel& c = service->channels[0];
  EXPECT_EQ(c.id, "regularly");
  EXPECT_EQ(c.name, "regularly push");
  EXPECT_EQ(c.description, "Notification is pushed regularly");
  EXPECT_EQ(c.importance, NotificationImportance::High);
  EXPECT_FALSE(c.canShowBadge);
  EXPECT_FALSE(c.enableLights);
  EXPECT_FALSE(c.enableVibration);
  EXPECT_FALSE(c.canBypassDnd);
  EXPECT_EQ(c.lockScreenVisibility, LockScreenVisibility::Private);
}

// A pause has to replace the earlier set, or repeated pauses would pile up reminders.
TEST_F(NotificationManagerTest, TwoPausesLeaveOneSetAndAResumeLeavesNone) {
  StartManager();
  engine.SendApplicationPause(true);
  service->now += 30min;
  engine.SendApplicationPause(true);
  ASSERT_EQ(service->held.size(), 8u);
  // The first set would now show 11 h 24 min, as the clock has moved on by 30 minutes.
  EXPECT_EQ(HeldDelays().front(), 11h + 54min);  // the second pause's set, not the first's
  engine.SendApplicationPause(false);
  EXPECT_TRUE(service->held.empty());
}

// At 60 s the reminders for 5, 17 and 41 s are shown and five are still pending, so a resume needs
// both cancels; either one alone would leave some behind.
TEST_F(NotificationManagerTest, ResumeAlsoClearsRemindersAlreadyShown) {
  StartManager("en", true);
  engine.SendApplicationPause(true);
  service->now += 60s;  // the first three have fired and sit in the tray
  engine.SendApplicationPause(false);
  EXPECT_TRUE(service->held.empty());
  // The sends come earlier in the record, so its last two entries belong to the resume.
  const std::vector<std::string> tail(service->calls.end() - 2, service->calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"cancel displayed", "cancel scheduled"}));
}

// The pause handler cannot count on Start having run, so the language and the channel must be
// ready by then. No config store exists here either, and the built-in list is used.
TEST_F(NotificationManagerTest, APauseBeforeStartSchedulesInTheDeviceLanguageOnARegisteredChannel) {
  SystemInfo::SetLanguageOverride("ja");
  manager = Create("NotificationManager")->AddComponent<NotificationManager>();
  manager->SetClock([this] { return service->now; });
  engine.SendApplicationPause(true);  // before the first frame: Start has not run
  ASSERT_FALSE(manager->HasStarted());
  ExpectTexts(HeldTexts(), kJapanese, {1, 2, 3, 4, 5, 6, 7, 1});
  ASSERT_EQ(service->channels.size(), 1u);
  const auto registered = std::find(service->calls.begin(), service->calls.end(), "register regularly");
  const auto firstSend = std::find(service->calls.begin(), service->calls.end(), "send");
  // A reminder needs its channel to exist first. If none had been registered, the first iterator
  // would be end() and this would fail too.
  EXPECT_LT(registered, firstSend);
}

// Reminders are still scheduled after the scene that created the manager is gone.
TEST_F(NotificationManagerTest, TheManagerSurvivesASceneLoad) {
  engine.RegisterScene("Other", [](Engine&) {});
  StartManager();
  engine.LoadScene("Other");
  StepFrames(2);
  ASSERT_NE(NotificationManager::Instance(), nullptr);
  engine.SendApplicationPause(true);
  EXPECT_EQ(service->held.size(), 8u);
}

// How the app was opened, the count stored beforehand, and what should be counted and reported.
struct OpenCase {
  const char* name;
  std::optional<std::string> channel;  // the reminder the app was opened from
  int storedCount;
  bool counted;
  int newCount;
  std::vector<std::string> events;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenFromNotification : public NotificationManagerTest, public ::testing::WithParamInterface<OpenCase> {};

// The start itself makes the check, once.
TEST_P(OpenFromNotification, AStartFromOurReminderIsCountedAndReported) {
  const OpenCase& c = GetParam();
  // Intent and stored count are set before StartManager, because the check happens during start.
  if (c.channel) service->intent = NotificationIntent{*c.channel};
  CountFromNotification::SetValue(c.storedCount);
  StartManager();
  // Extra frames would raise the count further if the check were repeated.
  StepFrames(3);
  EXPECT_EQ(CountFromNotification::Value(), c.newCount);
  EXPECT_EQ(analytics->events, c.events);
  EXPECT_TRUE(log.Sink().ContainsExactly(c.counted ? "Open From Notification" : "Not Open From Notification"));
  // Called last, after the count and events have been compared, so nothing it does can affect
  // them.
  EXPECT_EQ(manager->SendEventOnOpenFromNotificationIfNeed(), c.counted);
}

// A start from another channel leaves the count alone. The event name carries the new count, so 0
// becomes 1 and sends from_push_1, while going from 10 to 11 is stored without an event. A
// negative count, or INT_MAX, which cannot be raised without overflow, starts over at 1.
INSTANTIATE_TEST_SUITE_P(
    Starts, OpenFromNotification,
    ::testing::Values(OpenCase{"NotFromANotification", std::nullopt, 0, false, 0, {}},
                      OpenCase{"FromAnotherChannel", std::string("offers"), 2, false, 2, {}},
                      OpenCase{"FromAReminder", std::string("regularly"), 0, true, 1, {"from_push_1"}},
                      OpenCase{"TheEleventhIsCountedNotSent", std::string("regularly"), 10, true, 11, {}},
                      OpenCase{"ADamagedNegativeCountStartsOver", std::string("regularly"), -7, true, 1, {"from_push_1"}},
                      OpenCase{"ACountAtItsLimitStartsOver", std::string("regularly"), INT_MAX, true, 1,
                               {"from_push_1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counting does not depend on the sender: the same start that sends from_push_1 with it present
// still stores 1 here, and no event goes out.
TEST_F(NotificationManagerTest, WithoutTheAnalyticsSenderAStartFromAReminderIsStillCounted) {
  service->intent = NotificationIntent{"regularly"};
  manager = Create("NotificationManager")->AddComponent<NotificationManager>();
  Step();
  EXPECT_EQ(CountFromNotification::Value(), 1);
  EXPECT_TRUE(analytics->events.empty());
}

}  // namespace
}  // namespace dm
