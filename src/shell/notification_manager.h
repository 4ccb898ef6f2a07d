// Reminder notifications that bring a lapsed player back: eight of them scheduled whenever the app
// goes to the background, all cancelled again when it comes back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/local_notifications.h"
#include "state/singleton_component.h"

namespace dm {

class NotificationManager : public SingletonComponent<NotificationManager> {
 public:
  struct NotificationContent {
    std::string Title;
    std::string Body;
  };

  // Delays count in seconds instead of hours and minutes, to watch reminders arrive while testing.
  bool forDebug = false;

  void Start() override;
  void OnApplicationPause(bool pause) override;

  void DoNotification(int afterHour, int afterMinute, std::string title, std::string body);
  // Every displayed, then every scheduled notification of the app.
  static void CancelAllNotification();
  // Counts and reports a start from one of our reminders; false (counting nothing) for any other start.
  bool SendEventOnOpenFromNotificationIfNeed();

  // The device clock the fire times count from.
  void SetClock(std::function<NotificationTime()> clock) { _clock = std::move(clock); }

 private:
  // The eight texts of the system language, in order 1 to 8.
  void FillContents();
  void RegisterChannel();
  // The text number for each reminder: from PushTextNumberList, an entry outside 1..8 replaced by
  // the built-in number of its reminder.
  std::vector<int> TextNumbers() const;

  std::string _channelId = "regularly";
  NotificationContent _push1{"【Many people have difficulty in drawing this picture❗️😫】", "Can you make her happy❓❤️"};
  NotificationContent _push2{"【Let's make her happy❗️😫】", "She need your help💔"};
  NotificationContent _push3{"【Can you draw it properly❓🧐】", "Let's make her happy ❗️"};
  NotificationContent _push4{"【Have fun drawing and make her happy❗️ 🥳】", "The more I draw, the happier she is❗️😊"};
  NotificationContent _push5{"【This must be hard to draw.🤔】", "I want to make her happy...😊"};
  NotificationContent _push6{"【Something is missing😫】", "What do you think it is❓"};
  NotificationContent _push7{"🔥【Afraid of a challenge❓】", "You have a lot of intelligence🤔"};
  NotificationContent _push8{"🎨【Can you make perfect paint❓】", "Take a look❗️"};
  NotificationContent _push1_JP{"【だれもこの絵が描けない❗️😫】", "あなたは彼女を幸せにできますか❓❤️"};
  NotificationContent _push2_JP{"【あの子を幸せにしよう❗️😫】", "あなただけが頼りです💔"};
  NotificationContent _push3_JP{"【あなたにはこの絵が正しく描けますか❓🧐】", "あの子を幸せにしよう❗️"};
  NotificationContent _push4_JP{"【楽しく絵を描こう❗️ 🥳】", "描けば描くほどあの子が幸せになれる❗️😊"};
  NotificationContent _push5_JP{"【これ描くの難しい...🤔】", "彼女に幸せになって欲しいのに...😢"};
  NotificationContent _push6_JP{"【なんか足りない❗️😫】", "何が足りないのかな❓"};
  NotificationContent _push7_JP{"🔥【挑戦するのが怖い❓】", "賢いあなたならできるはず🤔"};
  NotificationContent _push8_JP{"🎨【あなたはカンペキに描ける❓】", "刮目せよ❗️"};
  std::vector<NotificationContent> _contents;
  std::vector<int> _timeList{12, 24, 48, 72, 96, 120, 144, 168};

  std::function<NotificationTime()> _clock;
};

}  // namespace dm
