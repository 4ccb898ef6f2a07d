// The two-value ad event listener: the ad unit id, then a value that depends on the event.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "platform/services/ad_network.h"

namespace dm {

// Nothing (loaded, dismissed, displayed, clicked), an int (a network error code, or a rewarded
// listener's own index), or the reward record (a paid reward).
using AdEventValue = std::variant<std::monostate, int, AdReward>;

using AdEventListener = std::function<void(const std::string& adUnitId, const AdEventValue& value)>;

}  // namespace dm
