// A scene marker for the analytics set-up; it has no behaviour of its own.
#pragma once

#include "platform/component.h"

namespace dm {

class AnalyticsInitializer : public Component {
 public:
  void Start() override {}
  void Update() override {}
};

}  // namespace dm
