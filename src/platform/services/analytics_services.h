// The event-analytics, progression-analytics and install-attribution services, and their desktop forms
// that append one JSON line per event to files in <data>/analytics/.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/safe_file.h"

namespace dm {

struct AnalyticsParameter {
  std::string name;
  std::string value;
};

class EventAnalyticsService {
 public:
  // The service's own name for the end of a level.
  static constexpr std::string_view kEventLevelEnd = "level_end";

  virtual ~EventAnalyticsService() = default;
  virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters = {}) = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, Clicked, FailedShow, RewardReceived };
enum class AdType { Banner, Interstitial, RewardedVideo };

std::string_view ProgressionStatusName(ProgressionStatus status);
std::string_view AdActionName(AdAction action);
std::string_view AdTypeName(AdType type);

class ProgressionAnalyticsService {
 public:
  virtual ~ProgressionAnalyticsService() = default;
  // Must run before any event; events sent earlier are dropped with a warning.
  virtual void Initialize() = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                   std::string_view progression2) = 0;
  virtual void AddAdEvent(AdAction action, AdType type, std::string_view networkName, std::string_view placement,
                          int durationSeconds) = 0;
};

// One connection to the attribution service, bound to an API key.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // Records that the app was opened or resumed.
  virtual void Connect() = 0;
  virtual void SendEvent(std::string_view name) = 0;
};

class AttributionProvider {
 public:
  virtual ~AttributionProvider() = default;
  // The same instance for the same key, for the provider's lifetime.
  virtual AttributionService& GetInstance(const std::string& apiKey) = 0;
};

// Seconds since the epoch; tests put a fixed clock in.
using AnalyticsClock = std::function<double()>;
double SystemClockSeconds();

// Appends {"t":…,"event":…,"params":{…}} lines to one file, written through per line. Opens lazily and
// reports a file it cannot open once. The file and its folder are never reached through a symbolic link,
// and the file must be a regular one: a planted link or FIFO is refused, not written through or waited on.
class JsonLinesWriter {
 public:
  JsonLinesWriter(std::filesystem::path path, AnalyticsClock clock);
  ~JsonLinesWriter();
  JsonLinesWriter(const JsonLinesWriter&) = delete;
  JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

  void Write(std::string_view event, const nlohmann::ordered_json& params);
  const std::filesystem::path& Path() const { return _path; }

 private:
  bool Open();

  std::filesystem::path _path;
  AnalyticsClock _clock;
  UniqueFd _file;
  bool _failed = false;
};

class JsonlEventAnalytics : public EventAnalyticsService {
 public:
  explicit JsonlEventAnalytics(const std::filesystem::path& dataDir, AnalyticsClock clock = SystemClockSeconds);
  void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters = {}) override;

 private:
  JsonLinesWriter _writer;
};

class JsonlProgressionAnalytics : public ProgressionAnalyticsService {
 public:
  explicit JsonlProgressionAnalytics(const std::filesystem::path& dataDir, AnalyticsClock clock = SystemClockSeconds);
  void Initialize() override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                           std::string_view progression2) override;
  void AddAdEvent(AdAction action, AdType type, std::string_view networkName, std::string_view placement,
                  int durationSeconds) override;
  bool IsInitialized() const { return _initialized; }

 private:
  JsonLinesWriter _writer;
  bool _initialized = false;
};

// Every instance writes to the same attribution.jsonl. The key itself is never written: a connection
// records only that it happened and which instance made it.
class JsonlAttributionProvider : public AttributionProvider {
 public:
  explicit JsonlAttributionProvider(const std::filesystem::path& dataDir, AnalyticsClock clock = SystemClockSeconds);
  ~JsonlAttributionProvider() override;
  AttributionService& GetInstance(const std::string& apiKey) override;

 private:
  class Instance;
  std::shared_ptr<JsonLinesWriter> _writer;
  std::map<std::string, std::unique_ptr<Instance>> _instances;
};

// The folder the three files live in.
std::filesystem::path AnalyticsDir(const std::filesystem::path& dataDir);

}  // namespace dm
