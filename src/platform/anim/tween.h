// Tweens: values animated over game time with an ease, sequences of them, and the runner.
//
//   DoMove(diamond->Transform(), target, 0.7f).SetEase(Ease::OutCubic).OnComplete([] { ... });
//   Sequence seq = Sequence::Create();
//   seq.Append(DoMove(t, p, 0.4f)).AppendInterval(0.05f).Append(DoMove(t, q, 0.7f)).AppendCallback(land);
//   seq.Complete();  // jumps to the end state at once and runs the completions
//
// Timing: a tween plays by itself from the frame it is created in; at the animation step of the
// frame k frames later it is k frame-durations along (so a tween made during Update shows its
// start value in that frame and, with duration 0, snaps to its end in that same frame). Start
// values are read when the tween (or its slot in a sequence) starts, not when it is made.
// The default ease is OutQuad (Linear for sequences). A tween whose target is destroyed is
// killed silently; a callback or setter that throws is logged and only that tween stops.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/anim/ease.h"

namespace dm {

enum class LoopType { Restart, Yoyo };

class TweenCore;

// A handle to a tween or sequence; copies refer to the same tween. An empty handle ignores calls.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : _core(std::move(core)) {}

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  // loops < 0 repeats for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  // Also kill the tween when `object` is destroyed.
  Tween& SetLink(const Object& object);
  Tween& Pause();
  Tween& Play();

  // Jumps to the end state at once, runs the completion callbacks, and kills the tween.
  void Complete();
  void Kill(bool complete = false);
  bool Valid() const { return static_cast<bool>(_core); }
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // One loop, without the delay.
  float Duration() const;
  double Elapsed() const;
  const std::shared_ptr<TweenCore>& Core() const { return _core; }

 protected:
  std::shared_ptr<TweenCore> _core;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  // A new empty sequence, playing from this frame.
  static Sequence Create();

  // After everything so far.
  Sequence& Append(const Tween& tween);
  // At the start of the last appended (or inserted) tween.
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atSeconds, const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

// ---- factories -------------------------------------------------------------------------------

Tween DoMove(RectTransform& transform, Vector3 worldTarget, float duration);
Tween DoLocalMove(RectTransform& transform, Vector3 localTarget, float duration);
Tween DoAnchorPos(RectTransform& transform, Vector2 target, float duration);
Tween DoAnchorPosX(RectTransform& transform, float x, float duration);
Tween DoAnchorPosY(RectTransform& transform, float y, float duration);
Tween DoScale(RectTransform& transform, Vector3 target, float duration);
Tween DoScale(RectTransform& transform, float target, float duration);
Tween DoLocalRotate(RectTransform& transform, float degrees, float duration);
// A float through a getter and setter; `target` ends the tween when destroyed. Without a target
// (or a SetLink) the tween is killed when a scene is unloaded, since its lambdas may point into it.
Tween DoFloat(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
              const Object* target = nullptr);

inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 TweenLerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
inline Vector3 TweenLerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

// ---- internals shared with widget tweens (DoColor) -------------------------------------------

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  float duration = 0;
  float delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::vector<std::shared_ptr<Liveness>> links;  // killed when any of these ends
  const Component* owner = nullptr;               // named in error lines

  bool killed = false;
  bool completed = false;
  bool paused = false;
  bool nested = false;  // owned by a sequence, not run by the runner
  bool started = false;
  int currentLoop = 0;
  double elapsed = 0;  // since creation, including the delay
  std::int64_t createdFrame = 0;

  virtual bool LinksAlive() const;
  virtual bool HasLinks() const { return !links.empty(); }
  virtual float FullDuration() const;  // all loops (a large number for endless loops)
  // Moves to `t` seconds after the start (the delay excluded); finish forces the end state.
  void Goto(double t, bool finish);
  // Puts the start value back (a sequence restarting a loop).
  virtual void Rewind();

 protected:
  virtual void Capture() {}
  virtual void ApplyProgress(float progress) { (void)progress; }
  void Fire(const std::function<void()>& callback, const char* what);
};

template <class T>
class ValueTweenCore : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(const T&)> setter;
  T start{};
  T end{};

  void Rewind() override {
    if (started) setter(start);
    TweenCore::Rewind();
  }

 protected:
  void Capture() override { start = getter(); }
  void ApplyProgress(float progress) override { setter(TweenLerp(start, end, EaseValue(ease, progress))); }
};

// Hands a new tween to the current runner (it plays from this frame on).
void RegisterTween(const std::shared_ptr<TweenCore>& core);

// Registers a new value tween with the current runner.
template <class T>
Tween MakeValueTween(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                     std::shared_ptr<Liveness> target, const Component* owner = nullptr) {
  auto core = std::make_shared<ValueTweenCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->end = end;
  core->duration = duration;
  core->owner = owner;
  if (target) core->links.push_back(std::move(target));
  Tween handle(core);
  RegisterTween(core);
  return handle;
}

// Runs every playing tween at the animation step.
class TweenRunner : public EngineSystem {
 public:
  explicit TweenRunner(Engine& engine);
  ~TweenRunner() override;
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  static TweenRunner* Current();

  void Add(const std::shared_ptr<TweenCore>& core);
  int ActiveCount() const;
  void KillAll(bool complete = false);
  // Kills every tween linked to `target`; returns how many.
  int KillTweensOf(const Object& target, bool complete = false);
  std::int64_t FrameCount() const { return _engine.FrameCount(); }

  void OnAnimate(float deltaTime) override;
  void OnSceneUnloaded() override;

 private:
  Engine& _engine;
  TweenRunner* _previous = nullptr;
  std::vector<std::shared_ptr<TweenCore>> _active;
  std::vector<std::shared_ptr<TweenCore>> _added;
  bool _running = false;
};

}  // namespace dm
