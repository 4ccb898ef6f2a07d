// Desktop remote configuration over libcurl, with activated values kept in the data directory.
#include "platform/services/remote_config_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "platform/data_dir.h"
#include "platform/log.h"
#include "platform/main_thread.h"

namespace dm {
namespace {

constexpr const char* kPersistFileName = "remote_config.json";

bool CurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

std::string ShortestText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string ShortestText(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

struct FetchResult {
  bool ok = false;
  std::map<std::string, ConfigValue> values;
  nlohmann::json json;  // the accepted values, kept for persisting on activation
};

struct BodySink {
  std::string body;
  std::size_t cap = 0;
  bool tooBig = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->cap) {
    sink->tooBig = true;
    return 0;  // makes curl abort the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* stopping = static_cast<std::atomic<bool>*>(user);
  return stopping->load() ? 1 : 0;
}

// Runs on a worker thread: downloads and parses the payload. Touches nothing shared but the stop flag.
FetchResult DownloadValues(const std::string& url, std::chrono::milliseconds timeout,
                           std::atomic<bool>* stopping) {
  FetchResult result;
  const std::string shown = HttpRemoteConfigService::RedactUrl(url);
  if (!CurlReady()) {
    Log::Error("remote config: libcurl could not be initialised; fetch failed");
    return result;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    Log::Error("remote config: cannot create a transfer; fetch failed");
    return result;
  }
  BodySink sink;
  sink.cap = HttpRemoteConfigService::kMaxBodyBytes;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "file,http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, stopping);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "doodlemere-remote-config/1");

  const CURLcode code = curl_easy_perform(curl);
  long httpStatus = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
  char* scheme = nullptr;
  curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
  const bool isHttp = scheme && (Lower(scheme) == "http" || Lower(scheme) == "https");
  curl_easy_cleanup(curl);

  if (sink.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
    Log::Error("remote config: the answer from " + shown + " is larger than 1 MiB; fetch failed");
    return result;
  }
  if (code != CURLE_OK) {
    const std::string reason = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    Log::Warning("remote config: fetching " + shown + " failed: " + reason);
    return result;
  }
  if (isHttp && (httpStatus < 200 || httpStatus > 299)) {
    Log::Warning("remote config: " + shown + " answered HTTP " + std::to_string(httpStatus) + "; fetch failed");
    return result;
  }
  nlohmann::json parsed = nlohmann::json::parse(sink.body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    Log::Error("remote config: the answer from " + shown + " is not valid JSON; fetch failed");
    return result;
  }
  if (!HttpRemoteConfigService::ValuesFromJson(parsed, result.values, "the answer from " + shown)) {
    Log::Error("remote config: the answer from " + shown + " is not a JSON object; fetch failed");
    return result;
  }
  result.json = nlohmann::json::object();
  for (const auto& [name, value] : result.values) result.json[name] = parsed.at(name);
  result.ok = true;
  return result;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& contents) {
  const std::filesystem::path temp = path.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

std::string_view FetchStatusName(FetchStatus status) {
  switch (status) {
    case FetchStatus::Success: return "Success";
    case FetchStatus::Failure: return "Failure";
    case FetchStatus::Pending: return "Pending";
  }
  return "Pending";
}

// ---- ConfigValue ----

ConfigValue ConfigValue::FromInt(long long value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = static_cast<double>(value);
  v._text = std::to_string(value);
  return v;
}

ConfigValue ConfigValue::FromDouble(double value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = value;
  v._text = ShortestText(value);
  return v;
}

ConfigValue ConfigValue::FromFloat(float value, Source source) {
  ConfigValue v;
  v._kind = Kind::Number;
  v._source = source;
  v._number = static_cast<double>(value);
  v._text = ShortestText(value);  // "0.1", not the double expansion of the float
  return v;
}

ConfigValue ConfigValue::FromText(std::string value, Source source) {
  ConfigValue v;
  v._kind = Kind::Text;
  v._source = source;
  v._text = std::move(value);
  return v;
}

ConfigValue ConfigValue::FromBool(bool value, Source source) {
  ConfigValue v;
  v._kind = Kind::Bool;
  v._source = source;
  v._bool = value;
  v._number = value ? 1.0 : 0.0;
  v._text = value ? "true" : "false";
  return v;
}

double ConfigValue::AsDouble() const {
  switch (_kind) {
    case Kind::None: return 0.0;
    case Kind::Number:
    case Kind::Bool: return _number;
    case Kind::Text: {
      double parsed = 0.0;
      const char* begin = _text.data();
      const char* end = begin + _text.size();
      auto [ptr, ec] = std::from_chars(begin, end, parsed, std::chars_format::general);
      if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return 0.0;
      return parsed;
    }
  }
  return 0.0;
}

std::string ConfigValue::AsString() const { return _text; }

bool ConfigValue::AsBool() const {
  switch (_kind) {
    case Kind::None: return false;
    case Kind::Bool: return _bool;
    case Kind::Number: return _number != 0.0;
    case Kind::Text: {
      const std::string lower = Lower(_text);
      return lower == "true" || lower == "1";
    }
  }
  return false;
}

// ---- HttpRemoteConfigService ----

// Everything the main thread reads and writes; worker threads only hold a weak reference to it and
// reach it through posted work.
struct HttpRemoteConfigService::State {
  std::map<std::string, ConfigValue> defaults;
  std::map<std::string, ConfigValue> active;
  nlohmann::json activeJson = nlohmann::json::object();
  std::optional<FetchResult> fetched;  // fetched and not yet activated
  FetchStatus lastStatus = FetchStatus::Pending;
  std::optional<std::chrono::steady_clock::time_point> lastSuccess;
};

HttpRemoteConfigService::HttpRemoteConfigService(Options options)
    : _options(std::move(options)),
      _state(std::make_shared<State>()),
      _stopping(std::make_shared<std::atomic<bool>>(false)) {
  LoadPersisted();
}

HttpRemoteConfigService::~HttpRemoteConfigService() {
  _stopping->store(true);  // running transfers abort at their next progress callback
  for (auto& worker : _workers) {
    if (worker.joinable()) worker.join();
  }
}

std::filesystem::path HttpRemoteConfigService::PersistPath() const {
  if (_options.dataDir.empty()) return {};
  return _options.dataDir / kPersistFileName;
}

std::string HttpRemoteConfigService::RedactUrl(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return "(URL)";
  std::string shown = "(unreadable URL)";
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    curl_url_set(handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(handle, CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(handle, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(handle, CURLUPART_FRAGMENT, nullptr, 0);
    char* text = nullptr;
    if (curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
      shown = text;
      curl_free(text);
    }
  }
  curl_url_cleanup(handle);
  return shown;
}

bool HttpRemoteConfigService::ValuesFromJson(const nlohmann::json& json, std::map<std::string, ConfigValue>& out,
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
      Log::Warning("remote config: '" + it.key() + "' in " + std::string(origin) + " is " +
                   value.type_name() + ", not a text, number or boolean; ignored");
    }
  }
  return true;
}

void HttpRemoteConfigService::LoadPersisted() {
  const std::filesystem::path path = PersistPath();
  if (path.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json parsed = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  std::map<std::string, ConfigValue> values;
  if (!in || parsed.is_discarded() || !ValuesFromJson(parsed, values, path.string())) {
    Log::Error("remote config: " + path.string() + " is damaged; ignoring the values activated earlier");
    return;
  }
  _state->active = std::move(values);
  _state->activeJson = nlohmann::json::object();
  for (const auto& [name, value] : _state->active) _state->activeJson[name] = parsed.at(name);
  Log::Info("remote config: loaded " + std::to_string(_state->active.size()) + " values activated earlier");
}

bool HttpRemoteConfigService::Persist() const {
  const std::filesystem::path path = PersistPath();
  if (path.empty()) return true;
  if (!EnsureDataDir(_options.dataDir)) return false;
  const std::string text = _state->activeJson.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  if (!WriteFileAtomically(path, text)) {
    Log::Error("remote config: cannot write " + path.string() + "; activated values last for this run only");
    return false;
  }
  return true;
}

void HttpRemoteConfigService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  auto stopping = _stopping;
  // std::thread throws std::system_error when no thread can be started; the caller retries.
  _workers.emplace_back([done = std::move(done), stopping] {
    DependencyStatus status = DependencyStatus::Available;
    if (!CurlReady()) {
      status = DependencyStatus::UnavailableMissing;
    } else {
      const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
      bool http = false, https = false, file = false;
      for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
        const std::string name = Lower(*p);
        http = http || name == "http";
        https = https || name == "https";
        file = file || name == "file";
      }
      if (!info || !http || !https || !file) status = DependencyStatus::UnavailableMissing;
    }
    if (stopping->load()) return;
    try {
      if (done) done(status);
    } catch (const std::exception& e) {
      Log::Error(std::string("remote config: dependency check handler failed: ") + e.what());
    } catch (...) {
      Log::Error("remote config: dependency check handler failed");
    }
  });
}

void HttpRemoteConfigService::SetDefaults(const std::map<std::string, RemoteDefault>& defaults) {
  std::map<std::string, ConfigValue> converted;
  for (const auto& [name, value] : defaults) {
    std::visit(
        [&, &name = name](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) {
            converted[name] = ConfigValue::FromInt(v, ConfigValue::Source::Default);
          } else if constexpr (std::is_same_v<T, float>) {
            converted[name] = ConfigValue::FromFloat(v, ConfigValue::Source::Default);
          } else if constexpr (std::is_same_v<T, double>) {
            converted[name] = ConfigValue::FromDouble(v, ConfigValue::Source::Default);
          } else if constexpr (std::is_same_v<T, bool>) {
            converted[name] = ConfigValue::FromBool(v, ConfigValue::Source::Default);
          } else {
            converted[name] = ConfigValue::FromText(v, ConfigValue::Source::Default);
          }
        },
        value);
  }
  _state->defaults = std::move(converted);
}

void HttpRemoteConfigService::Fetch(std::chrono::seconds cacheExpiration, std::function<void()> done) {
  std::weak_ptr<State> weak = _state;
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
  if (_state->lastSuccess && _state->lastStatus == FetchStatus::Success &&
      std::chrono::steady_clock::now() - *_state->lastSuccess < cacheExpiration) {
    // Values fetched recently enough: the fetch succeeds with what is already here.
    MainThread::Post(finish(std::nullopt));
    return;
  }

  _state->lastStatus = FetchStatus::Pending;
  Log::Info("remote config: fetching " + RedactUrl(_options.url));
  try {
    _workers.emplace_back([url = _options.url, timeout = _options.timeout, stopping = _stopping, finish]() mutable {
      FetchResult result = DownloadValues(url, timeout, stopping.get());
      if (stopping->load()) return;
      MainThread::Post(finish(std::move(result)));
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("remote config: cannot start the fetch: ") + e.what());
    MainThread::Post(finish(FetchResult{}));
  }
}

FetchStatus HttpRemoteConfigService::LastFetchStatus() const { return _state->lastStatus; }

void HttpRemoteConfigService::Activate(std::function<void(bool)> done) {
  bool activated = false;
  if (_state->fetched) {
    _state->active = std::move(_state->fetched->values);
    _state->activeJson = std::move(_state->fetched->json);
    _state->fetched.reset();
    activated = true;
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
  return ConfigValue();
}

}  // namespace dm
