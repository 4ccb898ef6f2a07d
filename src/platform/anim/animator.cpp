// Animator state switching, time keeping and keyframe sampling.
#include "platform/anim/animator.h"

#include <cmath>

namespace dm {

// Plays one keyframed state at a time and writes its values onto scene objects. The play methods
// find a state by hash and end in Switch, which sets the time and samples at once. Animate then
// advances the time, moves on to the following state if one is named, and samples again. Sample
// maps the time into the state, evaluates its tracks and changes their targets. All of them share
// _current and _time, and a negative _current means no state is playing.
float AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    // The first key at or after the time closes the segment, which relies on the keys being sorted
    // by time.
    if (time <= keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      // Active is on or off, so the earlier key's value holds through the segment instead of being
      // blended.
      if (property == AnimatedProperty::Active) return a.value;
      const float span = b.time - a.time;
      return span <= 0 ? b.value : a.value + (b.value - a.value) * (time - a.time) / span;
    }
  }
  return keys.back().value;
}

bool AnimatorStateInfo::IsName(std::string_view text) const {
  const int h = Animator::StringToHash(text);
  return h == shortNameHash || h == fullPathHash;
}

int Animator::StringToHash(std::string_view text) {
  // This is 32-bit FNV-1a. The arithmetic is unsigned so that the multiplication wraps; in a
  // signed int the overflow would be undefined.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

AnimatorState& Animator::AddState(AnimatorState state) {
  StateEntry e;
  e.shortHash = StringToHash(state.name);
  // A state answers to two names: "Idle" and "Base Layer.Idle" find the same one.
  e.fullHash = StringToHash("Base Layer." + state.name);
  e.state = std::move(state);
  // Sample and GetCurrentAnimatorStateInfo divide by the length, so it must stay above zero.
  if (e.state.length <= 0) e.state.length = 1e-3f;
  _states.push_back(std::move(e));
  // The first state added to a live animator starts at once. If the animator is not active yet,
  // OnEnable starts it.
  if (_current < 0 && OwnerPtr() && IsActiveAndEnabled()) Switch(0, 0);
  return _states.back().state;
}

int Animator::IndexOf(int hash) const {
  // Hash 0 stands for the current state, so playing it sets a new time in that state. With none
  // current this gives -1, and HasState refuses 0 separately.
  if (hash == 0) return _current;
  for (size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].shortHash == hash || _states[i].fullHash == hash) return static_cast<int>(i);
  }
  return -1;
}

bool Animator::HasState(int layer, int stateHash) const { return layer == 0 && IndexOf(stateHash) >= 0 && stateHash != 0; }

void Animator::Play(std::string_view state, int layer, float normalizedTime) { Play(StringToHash(state), layer, normalizedTime); }

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  (void)layer;
  const int index = IndexOf(stateHash);
  // An unknown state is ignored and the current one plays on.
  if (index < 0) return;
  float seconds = 0;
  // kKeepTime is a marker, not a position: the current state goes on from its time, and another
  // one starts at 0. Other values are fractions of the length, so 0.5 in a 2-second state is 1
  // second.
  if (normalizedTime == kKeepTime) {
    seconds = index == _current ? _time : 0;
  } else {
    seconds = normalizedTime * _states[static_cast<size_t>(index)].state.length;
  }
  Switch(index, seconds);
}

void Animator::PlayInFixedTime(std::string_view state, int layer, float seconds) {
  PlayInFixedTime(StringToHash(state), layer, seconds);
}

void Animator::PlayInFixedTime(int stateHash, int layer, float seconds) {
  (void)layer;
  const int index = IndexOf(stateHash);
  if (index >= 0) Switch(index, seconds);
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
  CrossFade(StringToHash(state), duration, layer, normalizedTime);
}

void Animator::CrossFade(int stateHash, float duration, int layer, float normalizedTime) {
  (void)duration;  // no blending: the switch is immediate
  Play(stateHash, layer, normalizedTime);
}

void Animator::SetFloat(std::string_view name, float value) {
  auto it = _params.find(name);
  if (it == _params.end()) {
    _params.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

float Animator::GetFloat(std::string_view name) const {
  auto it = _params.find(name);
  return it == _params.end() ? 0.0f : it->second;
}

const AnimatorState* Animator::CurrentState() const {
  return _current >= 0 ? &_states[static_cast<size_t>(_current)].state : nullptr;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer != 0 || _current < 0) return info;
  const StateEntry& e = _states[static_cast<size_t>(_current)];
  info.fullPathHash = e.fullHash;
  info.shortNameHash = e.shortHash;
  info.length = e.state.length;
  // The time of a looping state is not wrapped, so this counts passes: 5 seconds into a 2-second
  // loop gives 2.5.
  info.normalizedTime = _time / e.state.length;
  info.speed = e.state.speed;
  info.loop = e.state.loop;
  info.name = e.state.name;
  return info;
}

void Animator::OnEnable() {
  AnimatedComponent::OnEnable();
  // A state chosen earlier keeps its place and time when the animator is enabled again.
  if (_current < 0 && !_states.empty()) Switch(0, 0);
}

void Animator::Switch(int index, float seconds) {
  _current = index;
  _time = seconds;
  // Played between frames, the state starts in the next frame without advancing there.
  _playedFrame = GetEngine().FrameCount() + (GetEngine().Phase() == FramePhase::Idle ? 1 : 0);
  Sample();
}

void Animator::Animate(float deltaTime) {
  if (_current < 0) return;
  // In the frame recorded by Switch the state shows its starting time. A switch made during frame
  // 10 records 10, and one made while idle with the count at 10 records 11.
  if (_playedFrame != GetEngine().FrameCount()) {
    StateEntry& e = _states[static_cast<size_t>(_current)];
    float rate = _speed * e.state.speed;
    // A parameter that was never set reads as 0, which holds the state still.
    if (!e.state.speedParameter.empty()) rate *= GetFloat(e.state.speedParameter);
    _time += deltaTime * rate;
    if (!e.state.loop && _time >= e.state.length && !e.state.next.empty()) {
      const int next = IndexOf(StringToHash(e.state.next));
      if (next >= 0) {
        // The excess time is carried over so that a chain of states loses none: a 1-second state
        // that reaches 1.03 starts the next at 0.03. The fields are set directly because Switch
        // would sample here and again below.
        const float over = _time - e.state.length;
        _current = next;
        _time = over;
      }
    }
  }
  Sample();
}

void Animator::Sample() {
  if (_current < 0) return;
  StateEntry& e = _states[static_cast<size_t>(_current)];
  const float length = e.state.length;
  float t = _time;
  if (e.state.loop) {
    t = std::fmod(t, length);
    // The result of fmod keeps the sign of the time, so -0.5 in a 2-second loop, reached by
    // playing backward, becomes 1.5.
    if (t < 0) t += length;
  } else {
    t = std::min(std::max(t, 0.0f), length);
  }
  // Paths are looked up at the first sample and the results kept. An entry is stored for each
  // track, found or not, so that targets and tracks share their indexes.
  if (!e.resolved) {
    e.targets.clear();
    for (const auto& track : e.state.tracks) {
      SceneObject* target = track.path.empty() ? OwnerPtr() : Owner().Find(track.path);
      e.targets.emplace_back(target);
    }
    e.resolved = true;
  }
  for (size_t i = 0; i < e.state.tracks.size(); ++i) {
    SceneObject* target = e.targets[i].Get();
    if (!target) continue;
    const AnimationTrack& track = e.state.tracks[i];
    const float v = track.Evaluate(t);
    RectTransform& tr = target->Transform();
    switch (track.property) {
      case AnimatedProperty::LocalPositionX: {
        Vector3 p = tr.LocalPosition();
        // Only the track's own axis is replaced, so separate X and Y tracks can drive one object.
        if (p.x != v) tr.SetLocalPosition({v, p.y, p.z});
        break;
      }
      case AnimatedProperty::LocalPositionY: {
        Vector3 p = tr.LocalPosition();
        if (p.y != v) tr.SetLocalPosition({p.x, v, p.z});
        break;
      }
      case AnimatedProperty::AnchoredPositionX:
        if (tr.AnchoredPosition().x != v) tr.SetAnchoredPosition({v, tr.AnchoredPosition().y});
        break;
      case AnimatedProperty::AnchoredPositionY:
        if (tr.AnchoredPosition().y != v) tr.SetAnchoredPosition({tr.AnchoredPosition().x, v});
        break;
      case AnimatedProperty::LocalRotation:
        if (tr.LocalRotation() != v) tr.SetLocalRotation(v);
        break;
      case AnimatedProperty::LocalScaleX:
        if (tr.LocalScale().x != v) tr.SetLocalScale({v, tr.LocalScale().y, tr.LocalScale().z});
        break;
      case AnimatedProperty::LocalScaleY:
        if (tr.LocalScale().y != v) tr.SetLocalScale({tr.LocalScale().x, v, tr.LocalScale().z});
        break;
      case AnimatedProperty::LocalScale:
        if (tr.LocalScale() != Vector3{v, v, v}) tr.SetLocalScale({v, v, v});
        break;
      case AnimatedProperty::Active:
        target->SetActive(v >= 0.5f);
        break;
    }
  }
  if (e.state.onSample) {
    // Called through a copy, so that a callback which replaces onSample does not destroy the
    // function being run. It gets the unwrapped time, which can exceed 1.
    auto callback = e.state.onSample;
    callback(_time / length);
  }
}

}  // namespace dm
