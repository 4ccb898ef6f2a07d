// The stage screen's list of what waits for consent.
//
// Held inactive (objects): the remote config store (no fetch), the analytics marker, the event and
// progression analytics senders, the attribution manager (no connect, also not on resume), the
// notification manager (its start reports an opening from a reminder), the ad manager (no network
// start, so no interstitial, rewarded or banner request), the rewarded-ad wrapper, the interstitial
// timer, the line drawer and the stage flow (no stage is set up, none can be drawn on or solved).
// Held disabled (components): the stage list and the room, whose buttons would otherwise lead to a
// picked stage or a rewarded ad.
// Left running: the coin wallet, haptics, the HUD, settings, pen skins, collection and rating panels;
// they track nothing and show nothing for money, and the consent screen covers them all.
#include "scenes/consent_hold_back.h"

#include "ads/interstitial_timer.h"
#include "ads/mediation_ad_manager.h"
#include "ads/reward_integrator.h"
#include "analytics/analytics_event_sender.h"
#include "analytics/analytics_initializer.h"
#include "analytics/attribution_manager.h"
#include "analytics/progression_event_sender.h"
#include "config/remote_config_data_store.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "room/room_manager.h"
#include "shell/gdpr_manager.h"
#include "shell/notification_manager.h"
#include "stage/line_drawer.h"
#include "stage/stage_manager.h"
#include "stagelist/stage_list_manager.h"

namespace dm {
namespace {

// The copy this scene just built: a surviving manager from an earlier load comes first in creation
// order, and the new copy (which will remove itself as a second one) must not take its place.
template <class T>
T* Newest(const Engine& engine) {
  const std::vector<T*> all = engine.FindAllActive<T>();
  if (all.empty()) {
    Log::Warning("consent gate: the scene has no " + DemangledTypeName(typeid(T)) + " to hold back");
    return nullptr;
  }
  return all.back();
}

template <class T>
void AddObjectOf(GDPRManager& gate, const Engine& engine) {
  if (T* component = Newest<T>(engine)) gate.StopSceneObjects.emplace_back(&component->Owner());
}

template <class T>
void AddComponent(GDPRManager& gate, const Engine& engine) {
  if (T* component = Newest<T>(engine)) gate.StopComponent.emplace_back(component);
}

}  // namespace

void ListHeldBackUntilConsent(GDPRManager& gate, Engine& engine) {
  AddObjectOf<RemoteConfigDataStore>(gate, engine);
  AddObjectOf<AnalyticsInitializer>(gate, engine);
  AddObjectOf<AnalyticsEventSender>(gate, engine);
  AddObjectOf<ProgressionEventSender>(gate, engine);
  AddObjectOf<AttributionManager>(gate, engine);
  AddObjectOf<NotificationManager>(gate, engine);
  AddObjectOf<MediationAdManager>(gate, engine);
  AddObjectOf<RewardIntegrator>(gate, engine);
  AddObjectOf<InterstitialTimer>(gate, engine);
  AddObjectOf<LineDrawer>(gate, engine);
  AddObjectOf<StageManager>(gate, engine);
  AddComponent<RoomManager>(gate, engine);
  AddComponent<StageListManager>(gate, engine);
}

}  // namespace dm
