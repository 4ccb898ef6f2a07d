// The remote-configuration service: in-app defaults, fetched values, activation and typed reads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/services/background_workers.h"
#include "platform/services/remote_config_dependencies.h"
#include "platform/services/remote_config_value.h"

namespace dm {

enum class FetchStatus { Success, Failure, Pending };

std::string_view FetchStatusName(FetchStatus status);

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // Checks what the service needs. The completion may arrive on another thread. May throw when the
  // check cannot even be started; callers catch and retry.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Values that reads return for names without an activated value. Replaces earlier defaults.
  virtual void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) = 0;
  // Asks for fresh values unless the last successful fetch is younger than cacheExpiration.
  // The completion runs on the main thread; read LastFetchStatus() there.
  virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) = 0;
  virtual FetchStatus LastFetchStatus() const = 0;
  // Makes the fetched values the ones that reads return. The completion runs on the main thread with
  // true when fetched values were activated, false when there was nothing new.
  virtual void Activate(std::function<void(bool)> done) = 0;
  virtual ConfigValue GetValue(const std::string& name) const = 0;
};

// The desktop service: fetches a JSON object of name -> value over libcurl (file, http, https) and keeps
// activated values in <data>/remote_config.json for the next run. Main thread only, apart from its own
// worker threads, which hand their results back through MainThread::Post. Destroying it never waits
// on a worker for longer than BackgroundWorkers::kShutdownWait.
class HttpRemoteConfigService : public RemoteConfigService {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

  struct Options {
    std::string url;                     // empty: every fetch fails at once
    std::filesystem::path dataDir;       // empty: activated values are not persisted
    bool offline = false;                // true: every fetch fails at once
    std::chrono::milliseconds timeout = kDefaultTimeout;
  };

  explicit HttpRemoteConfigService(Options options);
  ~HttpRemoteConfigService() override;
  HttpRemoteConfigService(const HttpRemoteConfigService&) = delete;
  HttpRemoteConfigService& operator=(const HttpRemoteConfigService&) = delete;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetDefaults(const std::map<std::string, RemoteDefault>& defaults) override;
  void Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) override;
  FetchStatus LastFetchStatus() const override;
  void Activate(std::function<void(bool)> done) override;
  ConfigValue GetValue(const std::string& name) const override;

  void SetOffline(bool offline) { _options.offline = offline; }
  std::filesystem::path PersistPath() const;

  // The URL without user information, query or fragment, fit for a log line.
  static std::string RedactUrl(const std::string& url);
  // Turns a JSON object of name -> value into config values; other value types are skipped with a
  // warning. Returns false when json is not an object.
  static bool ValuesFromJson(const nlohmann::json& json, std::map<std::string, ConfigValue>& out,
                             std::string_view origin);

 private:
  struct State;

  void LoadPersisted();
  bool Persist() const;

  Options _options;
  std::shared_ptr<State> _state;
  std::shared_ptr<std::atomic<bool>> _stopping;
  BackgroundWorkers _workers;  // last member: waited for before the rest is destroyed
};

}  // namespace dm
