// The reminder schedule of one pause, over the platform's local-notification service.
#include "shell/notification_manager.h"

#include <chrono>
#include <climits>
#include <set>

#include "analytics/analytics_event_sender.h"
#include "config/remote_config_data_store.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/services/local_notifications_desktop.h"
#include "platform/services/services.h"
#include "shell/global_config.h"
#include "state/count_from_notification.h"

namespace dm {
namespace {

// Books a batch of local reminders each time the app pauses and cancels them on the next pause or
// resume. A pause picks one text number per entry of the time list, from the remote settings or
// their built-in values, and uses it to look up a title and body in the contents filled for the
// device's language. Start prepares those contents and the channel, and counts a launch that came
// from a reminder.
constexpr int kTextCount = 8;

// The remote settings now, or their built-in values while no config store is there.
template <class Read>
auto FromConfig(Read read) {
  if (RemoteConfigDataStore* store = RemoteConfigDataStore::Instance()) return read(*store);
  const RemoteConfigDataStore builtIn;
  // The local store dies on return, so the reader must hand back a value, not a reference into the
  // store.
  return read(builtIn);
}

}  // namespace

void NotificationManager::Start() {
  FillContents();
  RegisterChannel();
  GetEngine().MarkSurvivor(&Owner());
  // A start from a reminder is known only at start-up, so it is counted here, once per run.
  SendEventOnOpenFromNotificationIfNeed();
}

void NotificationManager::FillContents() {
  _contents.clear();
  if (GlobalConfig::IsLocaleJP()) {
    _contents = {_push1_JP, _push2_JP, _push3_JP, _push4_JP, _push5_JP, _push6_JP, _push7_JP, _push8_JP};
  } else {
    _contents = {_push1, _push2, _push3, _push4, _push5, _push6, _push7, _push8};
  }
}

void NotificationManager::RegisterChannel() {
  NotificationChannel channel;
  channel.id = _channelId;
  channel.name = "regularly push";
  channel.description = "Notification is pushed regularly";
  channel.importance = NotificationImportance::High;
  channel.canShowBadge = false;
  channel.enableLights = false;
  channel.enableVibration = false;
  channel.canBypassDnd = false;
  channel.lockScreenVisibility = LockScreenVisibility::Private;
  Services::LocalNotifications().RegisterChannel(channel);
}

void NotificationManager::OnApplicationPause(bool pause) {
  // Runs on resume as well as on pause, so old reminders are cleared on return and a second pause
  // does not book them twice.
  CancelAllNotification();
  if (!pause) return;
  if (_contents.size() < _timeList.size()) {
    FillContents();
    // Paused before Start: the reminders need their channel as much as their texts.
    RegisterChannel();
  }
  const std::vector<int> numbers = TextNumbers();
  const int decreasing = FromConfig([](const RemoteConfigDataStore& s) { return s.PushTimeDecreasing.Value; });
  for (std::size_t i = 0; i < _timeList.size(); ++i) {
    // Text numbers count from 1 and the contents from 0; TextNumbers gives one number per time
    // entry, within 1 to 8.
    const NotificationContent& text = _contents[static_cast<std::size_t>(numbers[i] - 1)];
    // One hour is split into minutes so the decrease can be taken from it: an entry of 24 with a
    // decrease of 10 fires after 23 h 50 min.
    DoNotification(_timeList[i] - 1, 60 - decreasing, text.Title, text.Body);
    Log::Info("push: " + std::to_string(_timeList[i]));
  }
}

std::vector<int> NotificationManager::TextNumbers() const {
  const RemoteConfigDataStore builtInStore;
  const std::vector<int>& builtIn = builtInStore.PushTextNumberList.Value;
  std::vector<int> list = FromConfig([](const RemoteConfigDataStore& s) { return s.PushTextNumberList.Value; });
  if (list.empty()) {
    Log::Warning("PushTextNumberList is empty; the reminders carry their built-in texts");
    list = builtIn;
  }
  std::vector<int> numbers;
  std::set<std::size_t> warned;
  for (std::size_t i = 0; i < _timeList.size(); ++i) {
    // A list shorter than the timetable repeats: with three entries, the fourth reminder uses
    // position 0 again.
    const std::size_t position = i % list.size();
    const int n = list[position];
    if (n >= 1 && n <= kTextCount) {
      numbers.push_back(n);
      continue;
    }
    // Remembering positions reports a bad entry once, even when the repeat reaches it several
    // times.
    if (warned.insert(position).second) {
      ReportRejected("PushTextNumberList entry", std::to_string(n) + " at position " + std::to_string(position) +
                     " is outside 1.." + std::to_string(kTextCount),
                     "the reminders it would pick carry their built-in texts");
    }
    // The fallback follows the reminder's own index, not the position in the configured list, so
    // reminders sharing one bad entry can still carry different texts.
    numbers.push_back(builtIn[i % builtIn.size()]);
  }
  return numbers;
}

void NotificationManager::DoNotification(int afterHour, int afterMinute, std::string title, std::string body) {
  Log::Info("DoNotification");
  Log::Info("DoNotification on Android");
  using std::chrono::seconds;
  // Debug mode reads the hour and minute figures as plain seconds: 23 and 50 give 23 + 50 - 60 =
  // 13 seconds.
  const seconds delay = forDebug ? seconds{afterHour + afterMinute - 60}
                                 : std::chrono::hours{afterHour} + std::chrono::minutes{afterMinute};
  LocalNotification notification;
  notification.title = std::move(title);
  notification.body = std::move(body);
  notification.smallIcon = "icon_s";
  notification.largeIcon = "icon_l";
  notification.badgeNumber = 1;
  notification.fireTime = (_clock ? _clock() : NotificationNow()) + delay;
  Services::LocalNotifications().SendNotification(notification, _channelId);
  Log::Info("DoNotification End");
}

void NotificationManager::CancelAllNotification() {
  LocalNotificationService& service = Services::LocalNotifications();
  service.CancelAllDisplayedNotifications();
  service.CancelAllScheduledNotifications();
}

bool NotificationManager::SendEventOnOpenFromNotificationIfNeed() {
  const std::optional<NotificationIntent> intent = Services::LocalNotifications().GetLastNotificationIntent();
  // An intent from another channel is not one of these reminders and is not counted.
  if (!intent || intent->channelId != _channelId) {
    Log::Info("Not Open From Notification");
    return false;
  }
  Log::Info("Open From Notification");
  // The upper bound of INT_MAX - 1 keeps the added 1 from overflowing; a stored value out of range
  // counts as 0, so this launch becomes 1.
  const int count = CheckedInRange(CountFromNotification::Value(), 0, INT_MAX - 1, 0,
                                   "stored \"CountFromNotification\"", "counting from 0") +
                    1;
  CountFromNotification::SetValue(count);
  // The count is stored first, so it advances even when no sender exists to report it.
  if (AnalyticsEventSender* sender = AnalyticsEventSender::Instance()) sender->PostEventOnReturnFromPush(count);
  return true;
}

}  // namespace dm
