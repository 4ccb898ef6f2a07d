// The attribution service is reached through the instance for the game's API key.
#include "analytics/attribution_manager.h"

#include "platform/engine.h"
#include "platform/services/services.h"

namespace dm {

std::string AttributionManager::ApiKey() { return Services::GetSettings().AttributionApiKey(); }

void AttributionManager::Start() { GetEngine().MarkSurvivor(&Owner()); }

void AttributionManager::OnApplicationPause(bool paused) {
  if (!paused) AttributionConnect();
}

void AttributionManager::AttributionConnect() { Services::Attribution().GetInstance(ApiKey()).Connect(); }

void AttributionManager::SendCustomEvent(const std::string& name) {
  Services::Attribution().GetInstance(ApiKey()).SendEvent(name);
}

}  // namespace dm
