// Stored list and map texts (Base64 around CBOR) as the game reads them back: any text under the
// pen-skin map's key or a list key gives a value or the default, never a crash.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/services/key_value_store.h"
#include "state/base64.h"
#include "state/prefs_utility.h"
#include "support/memory_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static dm::test::MemoryStore store;
  static const bool installed = (dm::Prefs::SetStore(std::shared_ptr<dm::KeyValueStore>(&store, [](auto*) {})), true);
  (void)installed;
  const std::string text(reinterpret_cast<const char*>(data), size);
  store.Clear();
  store.SetString("PenSkinUnlockStates", text);
  const std::map<int, bool> defaults{{0, true}, {1, false}};
  (void)dm::PrefsUtility::LoadDict("PenSkinUnlockStates", defaults);
  // Loading never writes into the default it was given.
  if (defaults != std::map<int, bool>{{0, true}, {1, false}}) __builtin_trap();
  (void)dm::PrefsUtility::LoadList("PenSkinUnlockStates", std::vector<int>{1, 2});
  (void)dm::PrefsUtility::LoadList("PenSkinUnlockStates", std::vector<std::string>{});
  (void)dm::PrefsUtility::LoadDict("PenSkinUnlockStates", std::map<std::string, int>{});
  if (auto bytes = dm::DecodeBase64(text)) {
    // What decodes encodes to text that decodes to the same bytes (the text itself may differ in
    // its unused last bits).
    if (dm::DecodeBase64(dm::EncodeBase64(*bytes)) != bytes) __builtin_trap();
  }
  return 0;
}
