// Remote-configuration payloads and the number lists inside them: any bytes give values, a
// problem or nothing, never a crash, and every accepted list parses to what it printed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/remote_config_data_store.h"
#include "platform/services/remote_config_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const dm::RemotePayload payload = dm::ParseRemotePayload(text, "fuzz");
  for (const auto& [name, value] : payload.values) {
    (void)name;
    (void)dm::RemoteConfigDataStore::TruncateToInt(value.AsDouble());
    (void)value.AsBool();
    if (auto list = dm::RemoteConfigDataStore::ParseIntList(value.AsString())) {
      const std::string joined = dm::RemoteConfigDataStore::JoinIntList(*list);
      if (dm::RemoteConfigDataStore::ParseIntList(joined) != list) __builtin_trap();
    }
  }
  (void)dm::RemoteConfigDataStore::ParseIntList(text);
  return 0;
}
