// Desktop analytics and attribution: one JSON Lines file per service in <data>/analytics/.
#include "platform/services/analytics_services.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/data_dir.h"
#include "platform/log.h"

namespace dm {

// Turns events into JSON objects and appends them, one per line, to a file per service. The event,
// progression and attribution classes each build a params object and hand it to a JsonLinesWriter,
// which adds the time and event name and opens its file on the first write. A writer whose open
// fails stays off for the rest of its life, so callers get no error and its events are dropped.
// Progression events also need Initialize() first, while attribution instances share one writer
// and are told apart by a number.
std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; the event
  // is then still written, as a completion.
  return "complete";
}

std::string_view AdActionName(AdAction action) {
  switch (action) {
    case AdAction::Show: return "show";
    case AdAction::Clicked: return "clicked";
    case AdAction::FailedShow: return "failed_show";
    case AdAction::RewardReceived: return "reward_received";
  }
  return "show";
}

std::string_view AdTypeName(AdType type) {
  switch (type) {
    case AdType::Banner: return "banner";
    case AdType::Interstitial: return "interstitial";
    case AdType::RewardedVideo: return "rewarded_video";
  }
  return "interstitial";
}

// Keeps the fraction: 1500 ms after the epoch gives 1.5. This is wall-clock time, so it can step
// back when the system clock is set, and a later line may carry a smaller t.
double SystemClockSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::filesystem::path AnalyticsDir(const std::filesystem::path& dataDir) { return dataDir / "analytics"; }

// ---- JsonLinesWriter ----

JsonLinesWriter::JsonLinesWriter(std::filesystem::path path, AnalyticsClock clock)
    : _path(std::move(path)), _clock(clock ? std::move(clock) : AnalyticsClock(SystemClockSeconds)) {}

JsonLinesWriter::~JsonLinesWriter() = default;

// Both outcomes are remembered: a valid descriptor is reused, and the first failure sets _failed,
// so later writes stop here without another attempt or log line.
bool JsonLinesWriter::Open() {
  if (_file.Valid()) return true;
  if (_failed) return false;
  const std::filesystem::path folder = _path.parent_path();
  // The parent of the file's folder is the data directory, which must exist before the subfolder
  // can be made in it. For a relative path such as analytics/events.jsonl that parent is empty and
  // the step is skipped.
  if (const std::filesystem::path dataDir = folder.parent_path(); !dataDir.empty() && !EnsureDataDir(dataDir)) {
    _failed = true;
    return false;
  }
  FileProblem problem;
  if (!EnsurePrivateSubdirectory(folder, problem)) {
    _failed = true;
    Log::Error("analytics: cannot use " + folder.string() + ": " + problem.reason + "; its events are dropped");
    return false;
  }
  _file = AppendNoFollow(_path, problem);
  if (!_file.Valid()) {
    _failed = true;
    Log::Error("analytics: cannot open " + _path.string() + ": " + problem.reason + "; its events are dropped");
    return false;
  }
  return true;
}

void JsonLinesWriter::Write(std::string_view event, const nlohmann::ordered_json& params) {
  if (!Open()) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["t"] = _clock();
  line["event"] = std::string(event);
  // Anything but an object becomes {}, so a reader can rely on params being an object.
  line["params"] = params.is_object() ? params : nlohmann::ordered_json::object();
  // Invalid UTF-8 in a name is replaced rather than thrown on: an event never takes the game down.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  // A failed write does not set _failed, so the next event tries the same descriptor again.
  if (!WriteAll(_file.Get(), text)) {
    Log::Error("analytics: cannot write to " + _path.string() + ": " + std::strerror(errno));
  }
}

// ---- event analytics ----

JsonlEventAnalytics::JsonlEventAnalytics(const std::filesystem::path& dataDir, AnalyticsClock clock)
    : _writer(AnalyticsDir(dataDir) / "events.jsonl", std::move(clock)) {}

void JsonlEventAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // Values stay JSON strings even when they look like numbers. A repeated name keeps its first
  // position but takes the last value: a=1, b=2, a=3 gives a "3", then b "2".
  for (const auto& p : parameters) params[p.name] = p.value;
  _writer.Write(name, params);
}

// ---- progression analytics ----

JsonlProgressionAnalytics::JsonlProgressionAnalytics(const std::filesystem::path& dataDir, AnalyticsClock clock)
    : _writer(AnalyticsDir(dataDir) / "progression.jsonl", std::move(clock)) {}

void JsonlProgressionAnalytics::Initialize() {
  if (_initialized) return;
  // Set before the write, so a file that cannot be opened still counts as initialised; later
  // events pass the check and are dropped by the writer instead.
  _initialized = true;
  _writer.Write("initialize", nlohmann::ordered_json::object());
}

void JsonlProgressionAnalytics::AddProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                                    std::string_view progression2) {
  if (!_initialized) {
    Log::Warning("progression analytics: event before initialisation dropped");
    return;
  }
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["status"] = std::string(ProgressionStatusName(status));
  params["progression01"] = std::string(progression1);
  params["progression02"] = std::string(progression2);
  _writer.Write("progression", params);
}

void JsonlProgressionAnalytics::AddAdEvent(AdAction action, AdType type, std::string_view networkName,
                                           std::string_view placement, int durationSeconds) {
  if (!_initialized) {
    Log::Warning("progression analytics: ad event before initialisation dropped");
    return;
  }
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["action"] = std::string(AdActionName(action));
  params["ad_type"] = std::string(AdTypeName(type));
  params["network"] = std::string(networkName);
  params["placement"] = std::string(placement);
  params["duration"] = durationSeconds;
  _writer.Write("ad", params);
}

// ---- attribution ----

class JsonlAttributionProvider::Instance : public AttributionService {
 public:
  Instance(std::shared_ptr<JsonLinesWriter> writer, int number) : _writer(std::move(writer)), _number(number) {}

  void Connect() override { _writer->Write("connect", Params()); }
  void SendEvent(std::string_view name) override {
    nlohmann::ordered_json params = Params();
    params["name"] = std::string(name);
    _writer->Write("custom_event", params);
  }

 private:
  // Starts each line from the instance number, the only mark that separates instances sharing one
  // file.
  nlohmann::ordered_json Params() const {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    params["instance"] = _number;
    return params;
  }

  std::shared_ptr<JsonLinesWriter> _writer;
  int _number;
};

JsonlAttributionProvider::JsonlAttributionProvider(const std::filesystem::path& dataDir, AnalyticsClock clock)
    : _writer(std::make_shared<JsonLinesWriter>(AnalyticsDir(dataDir) / "attribution.jsonl", std::move(clock))) {}

JsonlAttributionProvider::~JsonlAttributionProvider() = default;

// The returned reference stays good while the provider lives: entries are not erased, and each
// Instance sits behind its own pointer.
AttributionService& JsonlAttributionProvider::GetInstance(const std::string& apiKey) {
  auto it = _instances.find(apiKey);
  if (it == _instances.end()) {
    // Logged once per provider, since the empty key then has an entry like any other.
    if (apiKey.empty()) Log::Warning("attribution: no API key is set; events are recorded without one");
    // Numbers follow the order in which new keys appear: keys A, B, A give 1, 2, 1.
    const int number = static_cast<int>(_instances.size()) + 1;
    it = _instances.emplace(apiKey, std::make_unique<Instance>(_writer, number)).first;
  }
  return *it->second;
}

}  // namespace dm
