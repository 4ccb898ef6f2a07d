// reminders.json: one object with the channels, the notifications and the next id to hand out.
#include "platform/services/local_notifications_file.h"

#include <climits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/safe_file.h"
#include "platform/services/local_notifications_time.h"

namespace dm {
namespace {

using nlohmann::json;

// Turns a notification schedule into JSON text and back, and reads and writes the file that holds
// it. Writing goes from ScheduleToJson to an atomic replacement; reading goes through a bounded
// read, the parser and ScheduleFromJson. There the readers of the root object, the channels and
// the notifications share one problem string: empty means no objection so far, and the first
// message put in it stops the checks that follow. A schedule is therefore accepted whole or not at
// all, and ReadScheduleFile turns a rejected one into an empty schedule.
constexpr int kFileVersion = 1;

// Reads fields of one JSON object; the first thing wrong is kept and every later read fails too.
class FieldReader {
 public:
  // Keeps references to the object and to the caller's problem string, so both must outlive the
  // reader. If the string already holds a problem, the reader starts out failed.
  FieldReader(const json& object, std::string where, std::string& why)
      : _object(object), _where(std::move(where)), _why(why) {
    // Without this test a list or a number would be reported as lacking its first key, since find
    // gives end() on a value that is not an object.
    if (!_object.is_object()) Fail("is not an object");
  }

  bool Ok() const { return _why.empty(); }

  // An empty result is either a failure or a text that really is empty; only Ok() tells them
  // apart.
  std::string Text(const char* key) {
    const json* value = Field(key);
    if (!value) return {};
    // The comma operator records the problem first and then yields the fallback value, as in the
    // other readers below.
    if (!value->is_string()) return Fail(std::string(key) + " is not a string"), std::string();
    const auto& text = value->get_ref<const std::string&>();
    // The limit counts bytes, not characters: 1366 characters of three bytes each make 4098 and
    // are refused.
    if (text.size() > kMaxNotificationTextBytes) {
      return Fail(std::string(key) + " is longer than " + std::to_string(kMaxNotificationTextBytes) + " bytes"),
             std::string();
    }
    return text;
  }

  bool Flag(const char* key) {
    const json* value = Field(key);
    if (!value) return false;
    if (!value->is_boolean()) return Fail(std::string(key) + " is not true or false"), false;
    return value->get<bool>();
  }

  // Both bounds are inclusive. They must fit an int, because the result is cast to one, and hi
  // must not be negative, because it is compared as unsigned.
  int Whole(const char* key, long long lo, long long hi) {
    const json* value = Field(key);
    if (!value) return 0;
    if (!value->is_number_integer()) return Fail(std::string(key) + " is not a whole number"), 0;
    // Unsigned values above LLONG_MAX are out of every range here.
    if (value->is_number_unsigned() && value->get<unsigned long long>() > static_cast<unsigned long long>(hi)) {
      return Fail(std::string(key) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)), 0;
    }
    // An unsigned value that gets here is at most hi, so this conversion cannot wrap to a negative
    // number.
    const long long n = value->get<long long>();
    if (n < lo || n > hi) {
      return Fail(std::string(key) + " " + std::to_string(n) + " is outside " + std::to_string(lo) + ".." +
                  std::to_string(hi)),
             0;
    }
    return static_cast<int>(n);
  }

  // The pointer leads into the parsed document and is valid only as long as that is. The entries
  // themselves are left for the caller to check.
  const json* Array(const char* key, std::size_t maxEntries) {
    const json* value = Field(key);
    if (!value) return nullptr;
    if (!value->is_array()) return Fail(std::string(key) + " is not a list"), nullptr;
    if (value->size() > maxEntries) {
      return Fail(std::string(key) + " holds more than " + std::to_string(maxEntries) + " entries"), nullptr;
    }
    return value;
  }

  void Fail(const std::string& problem) {
    if (_why.empty()) _why = _where + " " + problem;
  }

 private:
  // Every read passes through here, so after a failure none of them touches the object again. A
  // key whose value is null counts as present and is then refused by the type test of the reader.
  const json* Field(const char* key) {
    if (!Ok()) return nullptr;
    const auto it = _object.find(key);
    if (it == _object.end()) return Fail(std::string("has no ") + key), nullptr;
    return &*it;
  }

  const json& _object;
  std::string _where;
  std::string& _why;
};

// The keys must match those in ChannelFromJson, which has no defaults: one left out here would
// make the next read reject the whole file.
json ChannelToJson(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", ImportanceName(c.importance)},
          {"show_badge", c.canShowBadge},
          {"lights", c.enableLights},
          {"vibration", c.enableVibration},
          {"bypass_dnd", c.canBypassDnd},
          {"lock_screen", VisibilityName(c.lockScreenVisibility)}};
}

// A fire time of 07:57 on 24 December at +09:00 is written as 22:57 on 23 December with +00:00.
json NotificationToJson(const ScheduledNotification& s) {
  const LocalNotification& n = s.notification;
  // The fire time in UTC, so that the file reads the same whatever the machine's time zone.
  return {{"id", s.id},
          {"channel", s.channelId},
          {"title", n.title},
          {"body", n.body},
          {"small_icon", n.smallIcon},
          {"large_icon", n.largeIcon},
          {"badge", n.badgeNumber},
          {"fire_time", FormatIso8601(n.fireTime, std::chrono::seconds{0})}};
}

// The result may be half filled, so the caller has to look at why before using it. Messages count
// from 1: index 1 without a name gives "channel 2 has no name".
NotificationChannel ChannelFromJson(const json& j, std::size_t index, std::string& why) {
  FieldReader r(j, "channel " + std::to_string(index + 1), why);
  NotificationChannel c;
  c.id = r.Text("id");
  c.name = r.Text("name");
  c.description = r.Text("description");
  const std::string importance = r.Text("importance");
  c.canShowBadge = r.Flag("show_badge");
  c.enableLights = r.Flag("lights");
  c.enableVibration = r.Flag("vibration");
  c.canBypassDnd = r.Flag("bypass_dnd");
  const std::string visibility = r.Text("lock_screen");
  if (!r.Ok()) return c;
  if (c.id.empty()) r.Fail("has an empty id");
  if (const auto value = ImportanceFromName(importance)) {
    c.importance = *value;
  } else {
    r.Fail("has an unknown importance");
  }
  if (const auto value = VisibilityFromName(visibility)) {
    c.lockScreenVisibility = *value;
  } else {
    r.Fail("has an unknown lock screen visibility");
  }
  return c;
}

ScheduledNotification NotificationFromJson(const json& j, std::size_t index, std::string& why) {
  FieldReader r(j, "notification " + std::to_string(index + 1), why);
  ScheduledNotification s;
  // The upper bound leaves room for next_id, which has to be greater than every id and still fit
  // an int.
  s.id = r.Whole("id", 1, INT_MAX - 1);
  s.channelId = r.Text("channel");
  s.notification.title = r.Text("title");
  s.notification.body = r.Text("body");
  s.notification.smallIcon = r.Text("small_icon");
  s.notification.largeIcon = r.Text("large_icon");
  s.notification.badgeNumber = r.Whole("badge", 0, kMaxBadgeNumber);
  const std::string fireTime = r.Text("fire_time");
  if (!r.Ok()) return s;
  // Any valid offset is accepted, not just the +00:00 that NotificationToJson writes, and is
  // resolved to the same instant.
  if (const auto time = ParseIso8601(fireTime)) {
    s.notification.fireTime = *time;
  } else {
    r.Fail("has a fire time that is not an ISO 8601 date and time with an offset");
  }
  return s;
}

std::vector<NotificationChannel> ChannelsFromJson(const json& list, std::string& why) {
  std::vector<NotificationChannel> channels;
  std::set<std::string> ids;
  for (std::size_t i = 0; why.empty() && i < list.size(); ++i) {
    channels.push_back(ChannelFromJson(list[i], i, why));
    // The id is compared only once the channel has been read without a problem. The later
    // duplicate is the one reported: ids a, b, a give "channel 3 repeats an id".
    if (why.empty() && !ids.insert(channels.back().id).second) {
      why = "channel " + std::to_string(i + 1) + " repeats an id";
    }
  }
  return channels;
}

std::vector<ScheduledNotification> NotificationsFromJson(const json& list, int nextId, std::string& why) {
  std::vector<ScheduledNotification> notifications;
  std::set<int> ids;
  for (std::size_t i = 0; why.empty() && i < list.size(); ++i) {
    notifications.push_back(NotificationFromJson(list[i], i, why));
    if (!why.empty()) break;
    const int id = notifications.back().id;
    if (!ids.insert(id).second) {
      // With next_id 5 the ids 1 to 4 pass and 5 is refused, since the next notification would be
      // given that id again.
      why = "notification " + std::to_string(i + 1) + " repeats an id";
    } else if (id >= nextId) {
      why = "notification " + std::to_string(i + 1) + " has an id not below next_id";
    }
  }
  return notifications;
}

}  // namespace

std::filesystem::path RemindersPath(const std::filesystem::path& dataDir) { return dataDir / "reminders.json"; }

std::string ScheduleToJson(const NotificationSchedule& schedule) {
  // Has to start as an array: a default json value is null, and an empty schedule written that way
  // would be refused by Array when read back.
  json channels = json::array();
  for (const auto& c : schedule.channels) channels.push_back(ChannelToJson(c));
  json notifications = json::array();
  for (const auto& s : schedule.notifications) notifications.push_back(NotificationToJson(s));
  const json root = {{"version", kFileVersion},
                     {"next_id", schedule.nextId},
                     {"channels", std::move(channels)},
                     {"notifications", std::move(notifications)}};
  // The replace handler writes U+FFFD for bytes that are not valid UTF-8, where the default one
  // would throw and nothing would be saved.
  return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::optional<NotificationSchedule> ScheduleFromJson(std::string_view text, std::string* why) {
  std::string problem;
  const JsonInput input = ParseJsonInput(text);
  NotificationSchedule schedule;
  if (input.error == JsonInputError::TooDeep) {
    problem = "is nested too deeply";
  } else if (input.error != JsonInputError::None) {
    problem = "is not JSON";
  } else {
    FieldReader root(input.value, "the file", problem);
    // A range of a single value makes this a test for equality: version 2 gives "the file version
    // 2 is outside 1..1".
    root.Whole("version", kFileVersion, kFileVersion);
    // Read ahead of the notifications, because their ids are checked against it.
    schedule.nextId = root.Whole("next_id", 1, INT_MAX);
    const json* channels = root.Array("channels", kMaxNotificationChannels);
    const json* notifications = root.Array("notifications", kMaxScheduledNotifications);
    // Both pointers are null if an earlier root field failed. If a channel is at fault, the
    // notifications pointer is still set, but their loop ends at once because the problem is no
    // longer empty.
    if (channels) schedule.channels = ChannelsFromJson(*channels, problem);
    if (notifications) schedule.notifications = NotificationsFromJson(*notifications, schedule.nextId, problem);
  }
  if (!problem.empty()) {
    if (why) *why = problem;
    return std::nullopt;
  }
  return schedule;
}

NotificationSchedule ReadScheduleFile(const std::filesystem::path& path, bool* unusable) {
  if (unusable) *unusable = false;
  FileProblem problem;
  const std::string text = ReadRegularFileBounded(path, kMaxScheduleFileBytes, LinkPolicy::Refuse, problem);
  // Tested before the general failure because an absent file is normal: nothing is logged and
  // *unusable stays false.
  if (problem.error == FileError::Missing) return {};
  if (problem) {
    Log::Error("notifications: cannot read " + path.string() + ": it " + problem.reason +
               "; starting with no reminders scheduled");
    // The empty schedule alone would not tell the caller that a file is there whose contents were
    // not loaded.
    if (unusable) *unusable = true;
    return {};
  }
  std::string why;
  std::optional<NotificationSchedule> schedule = ScheduleFromJson(text, &why);
  if (!schedule) {
    Log::Error("notifications: " + path.string() + " is damaged (" + why + "); starting with no reminders scheduled");
    if (unusable) *unusable = true;
    return {};
  }
  // The return type differs from the optional's, so without the move both vectors would be copied.
  return std::move(*schedule);
}

bool WriteScheduleFile(const std::filesystem::path& path, const NotificationSchedule& schedule) {
  FileProblem problem;
  if (!WriteFileAtomically(path, ScheduleToJson(schedule), problem)) {
    Log::Error("notifications: cannot write " + path.string() + ": " + problem.reason +
               "; the reminders last for this run only");
    return false;
  }
  return true;
}

}  // namespace dm
