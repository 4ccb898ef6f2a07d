// Desktop remote configuration: fetch on a worker, activation on the main thread, activated values kept
// in the data directory.
#include "platform/services/remote_config_service.h"

#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/data_dir.h"
#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/safe_file.h"
#include "platform/services/remote_config_download.h"
#include "platform/services/remote_config_payload.h"

namespace dm {
namespace {

// Keeps configuration values in three places: defaults, fetched and active. Fetch downloads and
// parses on a worker and posts the result to the main thread, which stores it as fetched; Activate
// moves it to active and writes it to the data directory, where the constructor finds it on the
// next run. GetValue looks in active before defaults, so fetched values stay invisible until
// Activate. State has no lock because workers do not touch it: they carry a weak reference to it
// and a shared stop flag, which the destructor raises before the workers are waited for.
constexpr const char* kPersistFileName = "remote_config.json";
// The persisted file is the accepted payload re-indented, which may be a few times the payload's size.
constexpr std::size_t kMaxPersistedBytes = 4 * HttpRemoteConfigService::kMaxBodyBytes;

// What a worker hands to the main thread. A default-constructed one has ok = false, which is how
// Fetch reports being offline, having no URL or failing to start a thread.
struct FetchResult {
  bool ok = false;
  std::map<std::string, ConfigValue> values;
  nlohmann::json json;  // the accepted values, kept for persisting on activation
};

// Runs on a worker thread: downloads and parses the payload. Touches nothing shared but the stop flag.
FetchResult DownloadValues(const std::string& url, std::chrono::milliseconds timeout,
                           const std::atomic<bool>& stopping) {
  FetchResult result;
  DownloadResult download = DownloadText(url, timeout, HttpRemoteConfigService::kMaxBodyBytes, stopping);
  // Nothing is logged here: DownloadText has already done so, or kept quiet because the service is
  // stopping.
  if (!download.ok) return result;
  const std::string shown = RedactUrl(url);
  RemotePayload payload = ParseRemotePayload(download.body, "the answer from " + shown);
  switch (payload.problem) {
    case PayloadProblem::None: break;
    case PayloadProblem::NotJson:
      Log::Error("remote config: the answer from " + shown + " is not valid JSON; fetch failed");
      return result;
    case PayloadProblem::TooDeep:
      Log::Error("remote config: the answer from " + shown + " nests deeper than " +
                 std::to_string(kMaxJsonInputDepth) + " levels; fetch failed");
      return result;
    case PayloadProblem::NotObject:
      Log::Error("remote config: the answer from " + shown + " is not a JSON object; fetch failed");
      return result;
  }
  result.values = std::move(payload.values);
  result.json = std::move(payload.json);
  result.ok = true;
  return result;
}

}  // namespace

std::string_view FetchStatusName(FetchStatus status) {
  switch (status) {
    case FetchStatus::Success: return "Success";
    case FetchStatus::Failure: return "Failure";
    case FetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

// Everything the main thread reads and writes; worker threads only hold a weak reference to it and
// reach it through posted work.
struct HttpRemoteConfigService::State {
  std::map<std::string, ConfigValue> defaults;
  std::map<std::string, ConfigValue> active;
  // The same values as active, in the form Persist writes. The two must be replaced together, or
  // the next run would load something else than this one used.
  nlohmann::json activeJson = nlohmann::json::object();
  std::optional<FetchResult> fetched;  // fetched and not yet activated
  FetchStatus lastStatus = FetchStatus::Pending;
  // Steady clock, so a change of the system time does not stretch or shorten the cache period. It
  // is not persisted, so the first fetch of a run is never answered from the cache.
  std::optional<std::chrono::steady_clock::time_point> lastSuccess;
};

// The flag is shared rather than a plain member so that a worker still running after the service
// is gone can read it. The state has to exist before LoadPersisted fills it.
HttpRemoteConfigService::HttpRemoteConfigService(Options options)
    : _options(std::move(options)),
      _state(std::make_shared<State>()),
      _stopping(std::make_shared<std::atomic<bool>>(false)) {
  LoadPersisted();
}

HttpRemoteConfigService::~HttpRemoteConfigService() {
  // Running transfers abort at their next progress callback; _workers then waits for them, bounded.
  _stopping->store(true);
}

std::filesystem::path HttpRemoteConfigService::PersistPath() const {
  if (_options.dataDir.empty()) return {};
  return _options.dataDir / kPersistFileName;
}

std::string HttpRemoteConfigService::RedactUrl(const std::string& url) { return dm::RedactUrl(url); }

bool HttpRemoteConfigService::ValuesFromJson(const nlohmann::json& json, std::map<std::string, ConfigValue>& out,
                                             std::string_view origin) {
  return RemoteValuesFromJson(json, out, origin);
}

// Fills active from the file of an earlier run. Each early return leaves active empty, so reads
// fall back to the defaults; a missing file is normal on a first start and is not logged.
void HttpRemoteConfigService::LoadPersisted() {
  const std::filesystem::path path = PersistPath();
  if (path.empty()) return;
  // Never through a link, never a FIFO that would block the start.
  FileProblem problem;
  const std::string text = ReadRegularFileBounded(path, kMaxPersistedBytes, LinkPolicy::Refuse, problem);
  if (problem.error == FileError::Missing) return;
  if (problem) {
    Log::Error("remote config: cannot read " + path.string() + ": it " + problem.reason +
               "; ignoring the values activated earlier");
    return;
  }
  // The file goes through the same parser as a download, so its entries meet the same checks and
  // get the same types.
  RemotePayload payload = ParseRemotePayload(text, path.string());
  if (payload.problem != PayloadProblem::None) {
    Log::Error("remote config: " + path.string() + " is damaged; ignoring the values activated earlier");
    return;
  }
  _state->active = std::move(payload.values);
  _state->activeJson = std::move(payload.json);
  Log::Info("remote config: loaded " + std::to_string(_state->active.size()) + " values activated earlier");
}

// Returns true without a data directory, as there is nothing to write then. A failure leaves the
// active values in memory untouched.
bool HttpRemoteConfigService::Persist() const {
  const std::filesystem::path path = PersistPath();
  if (path.empty()) return true;
  if (!EnsureDataDir(_options.dataDir)) return false;
  // With the replace handler, invalid UTF-8 inside a string is written as the replacement
  // character; the default handler would throw. The 2 is the indentation.
  const std::string text = _state->activeJson.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  FileProblem problem;
  if (!WriteFileAtomically(path, text, problem)) {
    Log::Error("remote config: cannot write " + path.string() + ": " + problem.reason +
               "; activated values last for this run only");
    return false;
  }
  return true;
}

// Runs the check on a worker and calls done there, not on the main thread, so the handler must
// cope with that.
void HttpRemoteConfigService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  auto stopping = _stopping;
  // Throws std::system_error when no thread can be started; the caller retries.
  _workers.Start([done = std::move(done), stopping] {
    const DependencyStatus status = CheckRemoteConfigDependencies();
    if (stopping->load()) return;
    // The handler is the caller's code; whatever it throws is logged here instead of leaving the
    // worker's function.
    try {
      if (done) done(status);
    } catch (const std::exception& e) {
      Log::Error(std::string("remote config: dependency check handler failed: ") + e.what());
    } catch (...) {
      Log::Error("remote config: dependency check handler failed");
    }
  });
}

// The new map is built aside and then moved in, so an exception during conversion leaves the old
// defaults whole. A name missing from the new set loses its default.
void HttpRemoteConfigService::SetDefaults(const std::map<std::string, RemoteDefault>& defaults) {
  std::map<std::string, ConfigValue> converted;
  for (const auto& [name, value] : defaults) converted[name] = ConfigValueFromDefault(value);
  _state->defaults = std::move(converted);
}

void HttpRemoteConfigService::Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) {
  std::weak_ptr<State> weak = _state;
  // Wraps an outcome into the work to post. nullopt means the cache answered: the state stays as
  // it is and only done is called. A failed result changes the status alone, so values fetched
  // earlier and not yet activated survive it.
  auto finish = [weak, done](std::optional<FetchResult> result) {
    return [weak, done, result = std::move(result)]() mutable {
      auto state = weak.lock();
      if (!state) return;  // the service is gone; nobody is left to tell
      if (result && result->ok) {
        state->fetched = std::move(*result);
        state->lastStatus = FetchStatus::Success;
        state->lastSuccess = std::chrono::steady_clock::now();
      } else if (result) {
        state->lastStatus = FetchStatus::Failure;
      }
      if (done) done();
    };
  };

  if (_options.offline) {
    Log::Warning("remote config: offline; fetch failed");
    MainThread::Post(finish(FetchResult{}));
    return;
  }
  if (_options.url.empty()) {
    Log::Warning("remote config: no URL is set; fetch failed");
    MainThread::Post(finish(FetchResult{}));
    return;
  }
  // With an expiration of 3600 s and a success 600 s ago nothing is downloaded; at 3600 s or
  // later, or with an expiration of 0, a new download starts. After a failure the status test
  // sends the next fetch out even inside the period.
  if (_state->lastSuccess && _state->lastStatus == FetchStatus::Success &&
      std::chrono::steady_clock::now() - *_state->lastSuccess < cacheExpiration) {
    // Values fetched recently enough: the fetch succeeds with what is already here.
    MainThread::Post(finish(std::nullopt));
    return;
  }

  // Stays Pending until the posted work runs. Another Fetch in the meantime is not answered from
  // the cache and starts its own download.
  _state->lastStatus = FetchStatus::Pending;
  Log::Info("remote config: fetching " + RedactUrl(_options.url));
  try {
    // Captures copies and the shared flag but not this, because the service may be destroyed while
    // the worker is still running.
    _workers.Start([url = _options.url, timeout = _options.timeout, stopping = _stopping, finish]() mutable {
      FetchResult result = DownloadValues(url, timeout, *stopping);
      if (stopping->load()) return;
      MainThread::Post(finish(std::move(result)));
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("remote config: cannot start the fetch: ") + e.what());
    // The caller still gets its completion, and the status moves from Pending to Failure when it
    // runs.
    MainThread::Post(finish(FetchResult{}));
  }
}

FetchStatus HttpRemoteConfigService::LastFetchStatus() const { return _state->lastStatus; }

// Replaces the active values as a whole: a name missing from the new payload falls back to its
// default. fetched is emptied, so a second call reports false until another download succeeds.
void HttpRemoteConfigService::Activate(std::function<void(bool)> done) {
  bool activated = false;
  if (_state->fetched) {
    _state->active = std::move(_state->fetched->values);
    _state->activeJson = std::move(_state->fetched->json);
    _state->fetched.reset();
    activated = true;
    // A failed write is logged inside and does not change the outcome: the values are active for
    // this run and done still receives true.
    Persist();
  }
  std::weak_ptr<State> weak = _state;
  MainThread::Post([weak, done = std::move(done), activated] {
    if (!weak.lock()) return;
    if (done) done(activated);
  });
}

ConfigValue HttpRemoteConfigService::GetValue(const std::string& name) const {
  if (auto it = _state->active.find(name); it != _state->active.end()) return it->second;
  if (auto it = _state->defaults.find(name); it != _state->defaults.end()) return it->second;
  // An unknown name is not an error; the caller gets a default-constructed value.
  return ConfigValue();
}

}  // namespace dm
