// The game's remotely tunable settings, with built-in values, refreshed from the remote-config service.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/callback_list.h"
#include "platform/services/remote_config_service.h"
#include "state/singleton_component.h"

namespace dm {

class RemoteConfigDataStore : public SingletonComponent<RemoteConfigDataStore> {
 public:
  // One remote setting: its name in the service and its current value.
  template <class T>
  struct RemoteConfigDataSet {
    std::string PropertyName;
    T Value;
  };

  static constexpr float kStartDelaySeconds = 0.2f;
  static constexpr float kRetryDelaySeconds = 0.6f;

  // Fields in the order the service exchanges them. Lists are replaced as a whole, never edited in place.
  RemoteConfigDataSet<int> InterstitialFirstShow{"InterstitialFirstShow", 4};
  RemoteConfigDataSet<float> InterstitialInterval{"InterstitialInterval", 30.0f};
  RemoteConfigDataSet<float> RoomBtnFirstShow{"RoomBtnFirstShow", 11.0f};
  RemoteConfigDataSet<std::vector<int>> ConversionPlayTimes{"ConversionPlayTimes", BuiltInConversionPlayTimes()};
  RemoteConfigDataSet<std::vector<int>> ConversionInstTimes{"ConversionInstTimes", {5, 10, 20, 30}};
  RemoteConfigDataSet<std::vector<int>> StageIdList{"StageIdList", BuiltInStageIdList()};
  RemoteConfigDataSet<std::vector<int>> PushTextNumberList{"PushTextNumberList", {1, 2, 3, 4, 5, 6, 7}};
  // Never exchanged with the service: neither registered as a default nor read back.
  RemoteConfigDataSet<int> PushTimeDecreasing{"PushTimeDecreasing", 6};
  RemoteConfigDataSet<bool> IsGifAniActive{"IsGifAniActive", true};
  RemoteConfigDataSet<bool> IsPagingAniActive{"IsPagingAniActive", false};

  // Run once, on a later turn of the main thread, after fetched values were activated and applied.
  CallbackList<> OnFetched;
  bool IsAlreadyFetched() const { return _isAlreadyFetched; }

  void Start() override;

  static std::vector<int> BuiltInConversionPlayTimes() { return {5, 10, 20, 30}; }
  // The built-in order of play: 200 stage ids.
  static std::vector<int> BuiltInStageIdList();
  // Splits at "," and ";" and keeps the pieces that are 32-bit decimal integers (optional sign,
  // surrounding white space allowed). Returns nothing when no piece is a number.
  static std::optional<std::vector<int>> ParseIntList(std::string_view text);
  static std::string JoinIntList(const std::vector<int>& list);
  // A double truncated toward zero, held inside the int range.
  static int TruncateToInt(double value);

  // The steps of the start-up sequence, in the order they run.
  void _Delay();
  void SetDefaults();
  void FetchValues();
  void FetchComplete();
  void ApplyValues();

 private:
  void OnDependenciesChecked(DependencyStatus status);
  void OnActivated();

  bool _isAlreadyFetched = false;
  // The main thread's posting context, captured when the store starts.
  std::function<void(std::function<void()>)> _mainContext;
};

}  // namespace dm
