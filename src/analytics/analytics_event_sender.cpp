// Event names and parameters of the event-analytics reports.
#include "analytics/analytics_event_sender.h"

#include <algorithm>
#include <vector>

#include "analytics/attribution_manager.h"
#include "config/remote_config_data_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"

namespace dm {

std::string AnalyticsEventSender::LevelEndLogLine(int level, const std::string& stageName, int stageId) {
  return "level_end: {level: " + std::to_string(level) + ", stage_id: " + std::to_string(stageId) +
         ", stage_name: " + stageName;
}

void AnalyticsEventSender::Start() { GetEngine().MarkSurvivor(&Owner()); }

// Logs first, then sends the level-end event, then tests the same level against the conversion
// milestones and the fixed 200 mark. Nothing remembers earlier calls, so reporting a level again
// sends its events again.
void AnalyticsEventSender::PostLevelEnd(int level, const std::string& stageName, int stageId) {
  Log::Info(LevelEndLogLine(level, stageName, stageId));
  // Level and stage id travel as text, as the service's level-end event expects.
  Services::EventAnalytics().LogEvent(EventAnalyticsService::kEventLevelEnd,
                                      {{"level", std::to_string(level)},
                                       {"stage_id", std::to_string(stageId)},
                                       {"stage_name", stageName}});
  PostConversionEventIfNeed(level);
  // Equality, not a threshold: 199 and 201 send nothing. Without a running attribution manager the
  // event is dropped, not queued.
  if (level == 200) {
    if (AttributionManager* attribution = AttributionManager::Instance()) attribution->SendCustomEvent("Reach_200");
  }
}

void AnalyticsEventSender::PostConversionEventIfNeed(int level) {
  // Without a store (a scene that lacks one) the built-in milestones still count.
  const RemoteConfigDataStore* store = RemoteConfigDataStore::Instance();
  // A named local, because the reference below may bind to it and must stay valid through the
  // search. With a store it stays empty and unread.
  const std::vector<int> builtIn = store ? std::vector<int>{} : RemoteConfigDataStore::BuiltInConversionPlayTimes();
  const std::vector<int>& milestones = store ? store->ConversionPlayTimes.Value : builtIn;
  // Only an exact match counts: with milestones 5 and 10, level 7 sends nothing and level 10 sends
  // "level_10". An empty list sends nothing.
  if (std::find(milestones.begin(), milestones.end(), level) == milestones.end()) return;
  Services::EventAnalytics().LogEvent("level_" + std::to_string(level));
}

// Each call sends two events: for 3, "inst_times_3" carries the count in its name, while
// "inst_shown" keeps one name for all views.
void AnalyticsEventSender::PostEventOnINSTShownIfNeed(int times) {
  Services::EventAnalytics().LogEvent("inst_times_" + std::to_string(times));
  Services::EventAnalytics().LogEvent("inst_shown");
}

void AnalyticsEventSender::PostEventOnRWDShownIfNeed(int times) {
  Services::EventAnalytics().LogEvent("rwd_times_" + std::to_string(times));
  Services::EventAnalytics().LogEvent("rwd_shown");
}

void AnalyticsEventSender::PostEventOnPenSkinRWD() { Services::EventAnalytics().LogEvent("pen_skin_rwd_shown"); }

void AnalyticsEventSender::PostEventOnReturnFromPush(int times) {
  // The limit is inclusive: 10 still sends "from_push_10", 11 sends nothing. This bounds the
  // distinct event names at the upper end.
  if (times > 10) return;
  Services::EventAnalytics().LogEvent("from_push_" + std::to_string(times));
}

void AnalyticsEventSender::PostEventOnBuyRoomItem(int level) {
  Services::EventAnalytics().LogEvent("buy_room_item_" + std::to_string(level));
}

}  // namespace dm
