// Start-up sequence of the remote config store: dependency check, defaults, fetch, activation and apply.
#include "config/remote_config_data_store.h"

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <map>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/services/services.h"

namespace dm {
namespace {

// Takes the settings from built-in values to fetched ones through a chain of callbacks. Start
// waits briefly, _Delay asks for the dependency check, and its result registers the current values
// as defaults, starts a fetch and applies what the service holds. A successful fetch leads to
// activation, a second apply and then the OnFetched handlers. The service callbacks capture a Ref
// and test it, since the store may be gone when they run. List settings travel as text, written by
// JoinIntList and read by ParseIntList.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One piece of a list: optional white space, optional sign, digits, optional white space.
std::optional<int> ParseIntPiece(std::string_view piece) {
  while (!piece.empty() && IsBlank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && IsBlank(piece.back())) piece.remove_suffix(1);
  // One sign at most is taken: "+-5" fails at the digit check, and a lone "-" leaves an empty
  // piece.
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  if (piece.empty()) return std::nullopt;
  // The magnitude may reach 2147483648, one past INT_MAX, because INT_MIN needs it. The range test
  // after the sign then accepts "-2147483648" and refuses "2147483648". Checking at each digit
  // also keeps a long run of digits from overflowing the long long.
  long long magnitude = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > static_cast<long long>(INT_MAX) + 1) return std::nullopt;  // out of range, stop early
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

float NarrowToFloat(double value) {
  // Held inside the float range so a huge remote number cannot overflow the conversion.
  return static_cast<float>(std::clamp(value, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

std::vector<int> RemoteConfigDataStore::BuiltInStageIdList() {
  std::vector<int> ids;
  ids.reserve(200);
  const auto range = [&ids](int from, int to) {
    for (int id = from; id <= to; ++id) ids.push_back(id);
  };
  // The order of these calls is the order of the list. The runs give 193 ids in ascending order,
  // and the seven appended after them fill the single gaps between runs, which makes 200. Ids 8 to
  // 10 are in neither part.
  range(1, 7);
  range(11, 12);
  range(14, 17);
  range(19, 19);
  range(21, 34);
  range(36, 41);
  range(43, 45);
  range(47, 51);
  range(53, 203);
  for (int id : {13, 18, 20, 35, 42, 46, 52}) ids.push_back(id);
  return ids;
}

std::optional<std::vector<int>> RemoteConfigDataStore::ParseIntList(std::string_view text) {
  std::vector<int> numbers;
  size_t start = 0;
  while (true) {
    const size_t end = text.find_first_of(",;", start);
    const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A piece that is no number is dropped without failing the rest, so "5, x;20" gives 5 and 20.
    if (auto number = ParseIntPiece(piece)) numbers.push_back(*number);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Returning nothing lets ApplyValues keep the list it has instead of replacing it with an empty
  // one.
  if (numbers.empty()) return std::nullopt;
  return numbers;
}

std::string RemoteConfigDataStore::JoinIntList(const std::vector<int>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(list[i]);
  }
  return text;
}

int RemoteConfigDataStore::TruncateToInt(double value) {
  // NaN fails both limit comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  // The limits are compared as doubles, which hold them exactly, because casting a double outside
  // the int range is undefined. Inside the range 4.9 gives 4 and -4.9 gives -4.
  if (truncated <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (truncated >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(truncated);
}

void RemoteConfigDataStore::Start() {
  // Set before _Delay is scheduled, since _Delay and OnActivated post through it.
  _mainContext = [](std::function<void()> work) { MainThread::Post(std::move(work)); };
  GetEngine().MarkSurvivor(&Owner());
  InvokeAfter(kStartDelaySeconds, &RemoteConfigDataStore::_Delay);
}

void RemoteConfigDataStore::_Delay() {
  Ref<RemoteConfigDataStore> self(this);
  // Copied so that the completion can post from another thread without reading a member of a store
  // that may be gone. The Ref is tested only once the work is on the main thread.
  auto post = _mainContext;
  try {
    // The check may complete on a thread of the service; its work is moved to the main thread.
    Services::RemoteConfig().CheckAndFixDependencies([self, post](DependencyStatus status) {
      post([self, status] {
        if (self) self->OnDependenciesChecked(status);
      });
    });
  } catch (const std::exception& e) {
    Log::Error(std::string("RemoteConfig: checking and fixing dependencies failed: ") + e.what());
    // Only an exception thrown by the call leads to another try, 0.6 seconds later and with no
    // limit on tries. A completed check with a bad status is not repeated.
    InvokeAfter(kRetryDelaySeconds, &RemoteConfigDataStore::_Delay);
  } catch (...) {
    Log::Error("RemoteConfig: checking and fixing dependencies failed");
    InvokeAfter(kRetryDelaySeconds, &RemoteConfigDataStore::_Delay);
  }
}

// The status decides only what is logged: defaults, fetch and first apply follow even when the
// dependencies are not available.
void RemoteConfigDataStore::OnDependenciesChecked(DependencyStatus status) {
  if (status == DependencyStatus::Available) {
    Log::Info("RemoteConfig: all dependencies are available");
  } else {
    Log::Error("RemoteConfig: could not resolve all dependencies: " + std::string(DependencyStatusName(status)));
  }
  SetDefaults();
  FetchValues();
  // Does not wait for the fetch to end, so the settings are usable from what the service already
  // holds. FetchComplete leads to the second apply.
  ApplyValues();
}

// Has to come before ApplyValues, which overwrites the numbers and flags with whatever the service
// returns. Registering the current values gives the service something to return for a setting it
// has no other value for.
void RemoteConfigDataStore::SetDefaults() {
  std::map<std::string, RemoteDefault> defaults;
  defaults[InterstitialFirstShow.PropertyName] = InterstitialFirstShow.Value;
  defaults[InterstitialInterval.PropertyName] = InterstitialInterval.Value;
  defaults[RoomBtnFirstShow.PropertyName] = RoomBtnFirstShow.Value;
  defaults[ConversionPlayTimes.PropertyName] = JoinIntList(ConversionPlayTimes.Value);
  defaults[ConversionInstTimes.PropertyName] = JoinIntList(ConversionInstTimes.Value);
  defaults[StageIdList.PropertyName] = JoinIntList(StageIdList.Value);
  defaults[PushTextNumberList.PropertyName] = JoinIntList(PushTextNumberList.Value);
  defaults[IsGifAniActive.PropertyName] = IsGifAniActive.Value;
  defaults[IsPagingAniActive.PropertyName] = IsPagingAniActive.Value;
  Services::RemoteConfig().SetDefaults(defaults);
}

void RemoteConfigDataStore::FetchValues() {
  Ref<RemoteConfigDataStore> self(this);
  // The service runs this completion on the main thread.
  Services::RemoteConfig().Fetch(std::chrono::seconds(0), [self] {
    if (self) self->FetchComplete();
  });
}

void RemoteConfigDataStore::FetchComplete() {
  const FetchStatus status = Services::RemoteConfig().LastFetchStatus();
  // On this path _isAlreadyFetched stays false and OnFetched is not invoked, so code waiting for
  // either must be able to go on without them.
  if (status != FetchStatus::Success) {
    // The values of the first apply stay for the rest of this run.
    Log::Warning("RemoteConfig: fetch ended with " + std::string(FetchStatusName(status)));
    return;
  }
  Ref<RemoteConfigDataStore> self(this);
  // The flag handed over by the activation is ignored, so the values are applied again whichever
  // it is.
  Services::RemoteConfig().Activate([self](bool) {
    if (self) self->OnActivated();
  });
}

void RemoteConfigDataStore::OnActivated() {
  ApplyValues();
  // Set even when there are no handlers. With an empty list nothing is posted, so code that
  // subscribes later gets no call from this activation and has to ask IsAlreadyFetched.
  _isAlreadyFetched = true;
  if (OnFetched.Empty()) return;
  Ref<RemoteConfigDataStore> self(this);
  // Handlers run on a later turn, outside the service's completion, and see the list as it is then.
  _mainContext([self] {
    if (self) self->OnFetched.Invoke();
  });
}

void RemoteConfigDataStore::ApplyValues() {
  RemoteConfigService& service = Services::RemoteConfig();
  InterstitialFirstShow.Value = TruncateToInt(service.GetValue(InterstitialFirstShow.PropertyName).AsDouble());
  InterstitialInterval.Value = NarrowToFloat(service.GetValue(InterstitialInterval.PropertyName).AsDouble());
  RoomBtnFirstShow.Value = NarrowToFloat(service.GetValue(RoomBtnFirstShow.PropertyName).AsDouble());
  // Unlike the numbers and flags, a list changes only if its text holds at least one integer;
  // otherwise its previous value stays.
  for (RemoteConfigDataSet<std::vector<int>>* list :
       {&ConversionPlayTimes, &ConversionInstTimes, &StageIdList, &PushTextNumberList}) {
    if (auto parsed = ParseIntList(service.GetValue(list->PropertyName).AsString())) {
      list->Value = std::move(*parsed);
    }
  }
  IsGifAniActive.Value = service.GetValue(IsGifAniActive.PropertyName).AsBool();
  IsPagingAniActive.Value = service.GetValue(IsPagingAniActive.PropertyName).AsBool();
  Log::Info("----RC ApplyValue-----");
}

}  // namespace dm
