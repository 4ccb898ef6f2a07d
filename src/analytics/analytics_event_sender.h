// Sends the game's events (level ends, conversion milestones, ad views, purchases, returns from a reminder)
// to the event-analytics service.
#pragma once

#include <string>

#include "state/singleton_component.h"

namespace dm {

class AnalyticsEventSender : public SingletonComponent<AnalyticsEventSender> {
 public:
  void Start() override;

  void PostLevelEnd(int level, const std::string& stageName, int stageId);
  void PostConversionEventIfNeed(int level);
  void PostEventOnINSTShownIfNeed(int times);
  void PostEventOnRWDShownIfNeed(int times);
  void PostEventOnPenSkinRWD();
  void PostEventOnReturnFromPush(int times);
  void PostEventOnBuyRoomItem(int level);

  // "level_end: {level: 5, stage_id: 7, stage_name: Stage007" (the brace is left open on purpose:
  // tools that read the log match this exact text).
  static std::string LevelEndLogLine(int level, const std::string& stageName, int stageId);
};

}  // namespace dm
