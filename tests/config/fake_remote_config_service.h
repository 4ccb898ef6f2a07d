// A scriptable remote-config service for driving the config store through its start-up sequence.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/main_thread.h"
#include "platform/services/remote_config_service.h"

namespace dm::test {

class FakeRemoteConfigService : public RemoteConfigService {
 public:
  ~FakeRemoteConfigService() override {
    for (auto& t : threads) t.join();
  }

  // --- script ---
  int checkThrowsTimes = 0;  // the first N dependency checks throw when started
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  FetchStatus fetchOutcome = FetchStatus::Success;
  std::map<std::string, ConfigValue> remote;  // what a successful fetch brings

  // --- record ---
  std::function<double()> clock;  // game time, for recording when checks were started
  std::vector<double> checkTimes;
  int checkAttempts = 0;
  int setDefaultsCalls = 0;
  std::map<std::string, RemoteDefault> registeredDefaults;
  std::vector<long long> fetchExpiries;
  int activateCalls = 0;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override {
    ++checkAttempts;
    if (clock) checkTimes.push_back(clock());
    if (checkAttempts <= checkThrowsTimes) throw std::runtime_error("dependency check unavailable");
    // Like a real service, the completion arrives on a thread of its own.
    threads.emplace_back([done = std::move(done), status = dependencyStatus] { done(status); });
  }

  void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override {
    ++setDefaultsCalls;
    registeredDefaults = defaults;
  }

  void Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) override {
    fetchExpiries.push_back(cacheExpiration.count());
    MainThread::Post([this, done = std::move(done)] {
      status = fetchOutcome;
      if (status == FetchStatus::Success) fetched = remote;
      done();
    });
  }

  FetchStatus LastFetchStatus() const override { return status; }

  void Activate(std::function<void(bool)> done) override {
    ++activateCalls;
    active = fetched;
    MainThread::Post([done = std::move(done)] { done(true); });
  }

  ConfigValue GetValue(const std::string& name) const override {
    if (auto it = active.find(name); it != active.end()) return it->second;
    auto it = registeredDefaults.find(name);
    if (it == registeredDefaults.end()) return ConfigValue();
    return std::visit(
        [](const auto& v) -> ConfigValue {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) return ConfigValue::FromInt(v, ConfigValue::Source::Default);
          else if constexpr (std::is_same_v<T, float>) return ConfigValue::FromFloat(v, ConfigValue::Source::Default);
          else if constexpr (std::is_same_v<T, double>) return ConfigValue::FromDouble(v, ConfigValue::Source::Default);
          else if constexpr (std::is_same_v<T, bool>) return ConfigValue::FromBool(v, ConfigValue::Source::Default);
          else return ConfigValue::FromText(v, ConfigValue::Source::Default);
        },
        it->second);
  }

  // Waits for the completion threads, so their posts are in the queue.
  void JoinThreads() {
    for (auto& t : threads) t.join();
    threads.clear();
  }

 private:
  FetchStatus status = FetchStatus::Pending;
  std::map<std::string, ConfigValue> fetched;
  std::map<std::string, ConfigValue> active;
  std::vector<std::thread> threads;
};

}  // namespace dm::test
