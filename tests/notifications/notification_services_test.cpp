// Where reminders meet the rest of the process: the service slot, the desktop install with the
// reminder a run was opened from, and the manager placed in the game scene.
#include <gtest/gtest.h>

#include "notifications/fake_local_notifications.h"
#include "platform/backend/system_info.h"
#include "platform/process_context.h"
#include "platform/services/local_notifications_file.h"
#include "platform/services/services.h"
#include "scenes/game_scene.h"
#include "shell/notification_manager.h"
#include "state/count_from_notification.h"
#include "support/fresh_process.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace dm {
namespace {

// Services live in process-wide slots, so each test gets its own FreshProcess. It is declared
// first, which means it is built before the log capture and the directory and torn down after
// both.
class NotificationSlot : public ::testing::Test {
 protected:
  test::FreshProcess fresh;
  ScopedLogCapture log;
  test::TempDir dir;
};

TEST_F(NotificationSlot, TheDesktopInstallKeepsTheScheduleInTheDataDirectoryAndKnowsTheLaunchReminder) {
  Services::SetOpenedFromNotification(NotificationIntent{"regularly"});
  Services::InstallDesktop(Settings(), dir.Path(), true);
  LocalNotificationService& service = Services::LocalNotifications();
  ASSERT_TRUE(service.GetLastNotificationIntent());
  EXPECT_EQ(service.GetLastNotificationIntent()->channelId, "regularly");
  NotificationChannel channel;
  channel.id = "regularly";
  service.RegisterChannel(channel);
  // Registering a channel is enough to write the file; no reminder has to be sent. The check reads
  // the disk directly, so it does not depend on what the service holds in memory.
  EXPECT_TRUE(ReadScheduleFile(RemindersPath(dir.Path())).channels == std::vector<NotificationChannel>{channel});
}

TEST_F(NotificationSlot, AResetForgetsTheServiceAndTheLaunchReminder) {
  auto fake = std::make_shared<test::FakeLocalNotifications>();
  Services::SetLocalNotifications(fake);
  Services::SetOpenedFromNotification(NotificationIntent{"regularly"});
  ProcessContext::Get().Reset();
  // The local pointer keeps the fake alive past the reset, so its address cannot be reused and the
  // comparison proves that the slot holds something else.
  EXPECT_NE(&Services::LocalNotifications(), fake.get());
  EXPECT_FALSE(Services::LocalNotifications().GetLastNotificationIntent());
  // Installing again shows that the launch reminder itself was forgotten, not just the service
  // that reported it.
  Services::InstallDesktop(Settings(), dir.Path(), true);
  EXPECT_FALSE(Services::LocalNotifications().GetLastNotificationIntent());
}

// Without an installed service nothing is kept and nothing fails.
TEST_F(NotificationSlot, TheStandInHoldsNothing) {
  LocalNotificationService& service = Services::LocalNotifications();
  NotificationChannel channel;
  channel.id = "regularly";
  service.RegisterChannel(channel);
  // 0 stands for "not scheduled", even though the channel was registered just before.
  EXPECT_EQ(service.SendNotification({}, "regularly"), 0);
  EXPECT_TRUE(service.Notifications().empty());
  EXPECT_TRUE(service.Channels().empty());
}

class RemindersInTheGame : public test::GameFixture {
 protected:
  // The member initialiser below runs before this body, so the slot receives a live fake, and it
  // is in place before a test calls StartAt.
  RemindersInTheGame() { Services::SetLocalNotifications(service); }
  std::shared_ptr<test::FakeLocalNotifications> service = std::make_shared<test::FakeLocalNotifications>();
};

TEST_F(RemindersInTheGame, APauseOnTheStageScreenSchedulesEightAndAResumeCancelsThem) {
  // The title compared below is Japanese, so the language is pinned instead of taken from the
  // machine.
  SystemInfo::SetLanguageOverride("ja");
  StartAt(kGameSceneName);
  ASSERT_NE(NotificationManager::Instance(), nullptr);
  session->GetEngine().SendApplicationPause(true);
  // Fatal on purpose: the next check indexes the list.
  ASSERT_EQ(service->held.size(), 8u);
  EXPECT_EQ(service->held[0].notification.title, "【だれもこの絵が描けない❗\uFE0F😫】");
  session->GetEngine().SendApplicationPause(false);
  EXPECT_TRUE(service->held.empty());
}

TEST_F(RemindersInTheGame, TheManagerStaysOneAcrossAReloadOfTheGameScene) {
  StartAt(kGameSceneName);
  service->intent = NotificationIntent{"regularly"};  // only a start counts; the reload is none
  session->GetEngine().LoadScene(kGameSceneName);
  RunFor(0.2);
  session->GetEngine().SendApplicationPause(true);
  EXPECT_EQ(service->held.size(), 8u);
  // Asks for an exact match because this text is also the tail of the line counted next, which a
  // substring search would find.
  EXPECT_FALSE(log.Sink().ContainsExactly("Open From Notification"));
  EXPECT_EQ(log.Count("Not Open From Notification"), 1);
  EXPECT_EQ(CountFromNotification::Value(), 0);
}

}  // namespace
}  // namespace dm
