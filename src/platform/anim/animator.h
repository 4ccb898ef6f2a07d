// Named animation states played on an object: keyframed child properties or a per-frame callback.
//
//   AnimatorState spin("Spin", 2.0f, /*loop=*/true);
//   spin.tracks.push_back({"Arrow", AnimatedProperty::LocalRotation, {{0, 0}, {2, -360}}});
//   animator->AddState(spin);          // the first state added plays when the animator is enabled
//   animator->Play("Spin", 0, 0.5f);   // takes effect at once; time advances from the next frame
//
// Time advances at the animation step by deltaTime × speed × the state's speed × its speed
// parameter (a float parameter, when the state names one). Normalized time counts loops in its
// integer part. There is one layer (0); cross-fades switch at once.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animated.h"

namespace dm {

enum class AnimatedProperty {
  LocalPositionX, LocalPositionY, AnchoredPositionX, AnchoredPositionY,
  LocalRotation, LocalScaleX, LocalScaleY, LocalScale, Active,
};

struct Keyframe {
  float time = 0;  // seconds from the start of the state
  float value = 0;
};

struct AnimationTrack {
  std::string path;  // child path from the animator's object ("" = the object itself)
  AnimatedProperty property = AnimatedProperty::LocalRotation;
  std::vector<Keyframe> keys;  // in time order; linear between keys, held outside them
  float Evaluate(float time) const;
};

struct AnimatorState {
  AnimatorState() = default;
  AnimatorState(std::string name_, float length_, bool loop_ = true)
      : name(std::move(name_)), length(length_), loop(loop_) {}

  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  float speed = 1;
  std::string speedParameter;  // a float parameter multiplying the speed, or ""
  std::string next;            // a non-looping state moves on to this state at its end ("" = hold)
  std::vector<AnimationTrack> tracks;
  std::function<void(float normalizedTime)> onSample;  // called after the tracks every frame
};

struct AnimatorStateInfo {
  int fullPathHash = 0;   // hash of "Base Layer." + name
  int shortNameHash = 0;  // hash of the name
  float length = 0;
  float normalizedTime = 0;
  float speed = 1;
  bool loop = false;
  std::string name;
  bool IsName(std::string_view nameOrFullPath) const;
};

class Animator : public AnimatedComponent {
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  static int StringToHash(std::string_view text);

  AnimatorState& AddState(AnimatorState state);
  bool HasState(int layer, int stateHash) const;
  // A hash of 0 means the current state. kKeepTime keeps the time when the state is already
  // playing and starts other states at 0.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
  void PlayInFixedTime(std::string_view state, int layer, float seconds);
  void PlayInFixedTime(int stateHash, int layer, float seconds);
  void CrossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = kKeepTime);
  void CrossFade(int stateHash, float duration, int layer = -1, float normalizedTime = kKeepTime);

  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value) { SetFloat(name, value ? 1.0f : 0.0f); }
  bool GetBool(std::string_view name) const { return GetFloat(name) != 0.0f; }

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  const AnimatorState* CurrentState() const;

  void Animate(float deltaTime) override;
  void OnEnable() override;

 private:
  struct StateEntry {
    AnimatorState state;
    int fullHash = 0;
    int shortHash = 0;
    std::vector<Ref<SceneObject>> targets;  // one per track, resolved on first use
    bool resolved = false;
  };

  int IndexOf(int hash) const;
  void Switch(int index, float seconds);
  void Sample();

  std::vector<StateEntry> _states;
  std::map<std::string, float, std::less<>> _params;
  int _current = -1;
  float _time = 0;  // seconds into the current state (grows past the length)
  float _speed = 1;
  std::int64_t _playedFrame = -1;
};

}  // namespace dm
