// Connects the install-attribution service on start-up and on every resume, and sends its milestone event.
#pragma once

#include <string>

#include "state/singleton_component.h"

namespace dm {

class AttributionManager : public SingletonComponent<AttributionManager> {
 public:
  void Start() override;
  void OnApplicationPause(bool paused) override;

  void AttributionConnect();
  void SendCustomEvent(const std::string& name);

 private:
  // The key comes from the settings at the moment of use; it is never logged.
  static std::string ApiKey();
};

}  // namespace dm
