// The process-wide choice of key-value store behind `Prefs`, kept in the ProcessContext.
#include "platform/services/key_value_store.h"

#include "platform/log.h"
#include "platform/process_context.h"
#include "platform/services/sqlite_store.h"

namespace dm {
namespace {

std::shared_ptr<KeyValueStore>& Current() { return ProcessContext::Get().store; }

}  // namespace

KeyValueStore& Prefs::Store() {
  std::shared_ptr<KeyValueStore>& store = Current();
  if (!store) {
    // Reaching the store before start-up set one is a wiring fault; keep the game running on a
    // store that lives in memory rather than dereferencing nothing.
    Log::Error("Prefs::Store used before a store was set; using an in-memory store");
    store = SqliteStore::InMemory();
  }
  return *store;
}

std::shared_ptr<KeyValueStore> Prefs::StorePtr() { return Current(); }

void Prefs::SetStore(std::shared_ptr<KeyValueStore> store) { Current() = std::move(store); }

bool Prefs::HasStore() { return Current() != nullptr; }

}  // namespace dm
