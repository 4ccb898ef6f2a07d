// Reading a remote-configuration payload (a JSON object of name -> text, number or boolean).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services/remote_config_value.h"

namespace dm {

enum class PayloadProblem { None, NotJson, TooDeep, NotObject };

struct RemotePayload {
  PayloadProblem problem = PayloadProblem::None;
  std::map<std::string, ConfigValue> values;
  nlohmann::json json = nlohmann::json::object();  // the accepted values as received, for persisting
};

// Turns a JSON object of name -> value into config values; other value types are skipped with a
// warning naming origin. Returns false when json is not an object.
bool RemoteValuesFromJson(const nlohmann::json& json, std::map<std::string, ConfigValue>& out,
                          std::string_view origin);

// Parses a payload. An entry holding a number beyond the range of a double is skipped with a warning;
// the other entries are kept. Nesting is bounded. The caller logs the problem, if any.
RemotePayload ParseRemotePayload(std::string_view text, std::string_view origin);

}  // namespace dm
