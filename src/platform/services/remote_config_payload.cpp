// Remote payloads to config values: accepted types, skipped entries and their warnings.
#include "platform/services/remote_config_payload.h"

#include <climits>

#include "platform/json_input.h"
#include "platform/log.h"

namespace dm {

// Turns the text of a payload into typed config values. ParseRemotePayload parses it, reports a
// problem with the whole payload to its caller, and removes entries with out-of-range numbers
// before RemoteValuesFromJson converts the rest. The accepted entries are then copied into a JSON
// object beside the values, so both hold the same names.
bool RemoteValuesFromJson(const nlohmann::json& json, std::map<std::string, ConfigValue>& out,
                          std::string_view origin) {
  if (!json.is_object()) return false;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const nlohmann::json& value = it.value();
    if (value.is_string()) {
      out[it.key()] = ConfigValue::FromText(value.get<std::string>());
    } else if (value.is_boolean()) {
      out[it.key()] = ConfigValue::FromBool(value.get<bool>());
    } else if (value.is_number_integer()) {
      // Unsigned values beyond the signed range are read as doubles rather than wrapped.
      if (value.is_number_unsigned() && value.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
        out[it.key()] = ConfigValue::FromDouble(value.get<double>());
      } else {
        out[it.key()] = ConfigValue::FromInt(value.get<long long>());
      }
    } else if (value.is_number_float()) {
      out[it.key()] = ConfigValue::FromDouble(value.get<double>());
    } else {
      // Null, arrays and objects end up here. Only the entry is lost; the loop goes on with the
      // others.
      Log::Warning("remote config: '" + it.key() + "' in " + std::string(origin) + " is " + value.type_name() +
                   ", not a text, number or boolean; ignored");
    }
  }
  return true;
}

RemotePayload ParseRemotePayload(std::string_view text, std::string_view origin) {
  RemotePayload payload;
  JsonInput parsed = ParseJsonInput(text);
  if (parsed.error == JsonInputError::TooDeep) {
    payload.problem = PayloadProblem::TooDeep;
    return payload;
  }
  if (parsed.error != JsonInputError::None) {
    payload.problem = PayloadProblem::NotJson;
    return payload;
  }
  if (!parsed.value.is_object()) {
    payload.problem = PayloadProblem::NotObject;
    return payload;
  }
  // Must come before the conversion, which would otherwise accept whatever the parser left under
  // these keys.
  for (const std::string& key : parsed.outOfRangeKeys) {
    Log::Warning("remote config: '" + key + "' in " + std::string(origin) +
                 " holds a number out of range; ignored");
    parsed.value.erase(key);
  }
  RemoteValuesFromJson(parsed.value, payload.values, origin);
  // at() finds each name because values started empty and was filled from this same object.
  // Copying the received JSON rather than the converted value keeps its type when it is written to
  // disk.
  for (const auto& [name, value] : payload.values) payload.json[name] = parsed.value.at(name);
  return payload;
}

}  // namespace dm
