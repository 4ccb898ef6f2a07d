// Tween timelines, sequences and the runner that advances them at the animation step.
#include "platform/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"

namespace dm {
namespace {

// Plays tweens on a shared timeline. The runner's OnAnimate adds frame time to each core it drives
// and calls Goto, which turns seconds into a loop and a progress, applies it and fires callbacks.
// A sequence is itself a core: its ApplyProgress sends Goto to its children, and the runner leaves
// those alone once they are marked nested. Setting killed is how a tween ends, since Goto ignores
// such cores and the runner drops them after its pass. Links are tested before the runner calls
// Goto, because the setters made here hold bare pointers.
constexpr double kEpsilon = 1e-6;
// Stands in for the length of an endless tween, so that sequence lengths remain finite numbers.
constexpr float kEndless = 1e9f;
TweenRunner* s_runner = nullptr;

// Holds either a tween or a callback. The fired mark serves callbacks only; a child tween tracks
// its own progress.
struct SequenceItem {
  double start = 0;
  std::shared_ptr<TweenCore> tween;  // or a callback:
  std::function<void()> callback;
  bool fired = false;
};

class SequenceCore : public TweenCore {
 public:
  SequenceCore() { ease = Ease::Linear; }

  std::vector<SequenceItem> items;
  // Start time of the latest appended or inserted tween or interval, which is where Join places
  // its tween.
  double lastStart = 0;

  void Add(SequenceItem item) {
    // Keep items ordered by start time; equal starts keep the order they were added in.
    auto it = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double s, const SequenceItem& i) { return s < i.start; });
    items.insert(it, std::move(item));
    Recompute();
  }

  // Runs only when an item is added, so set a child's delay and loops before adding it. A child at
  // 1 s with delay 0.5, duration 2 and two loops ends at 5.5.
  void Recompute() {
    double end = 0;
    for (const auto& i : items) {
      const double d = i.tween ? i.tween->delay + i.tween->FullDuration() : 0.0;
      end = std::max(end, i.start + d);
    }
    duration = static_cast<float>(end);
  }

  bool LinksAlive() const override {
    if (!TweenCore::LinksAlive()) return false;
    // One dead target among the children is enough to end the whole sequence.
    for (const auto& i : items) {
      if (i.tween && !i.tween->LinksAlive()) return false;
    }
    return true;
  }

  bool HasLinks() const override {
    if (TweenCore::HasLinks()) return true;
    for (const auto& i : items) {
      if (i.tween && i.tween->HasLinks()) return true;
    }
    return false;
  }

  void Rewind() override {
    // Goes from last to first, so the child that starts earliest is rewound last. Clearing fired
    // lets callbacks run again in the next loop.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (it->tween) it->tween->Rewind();
      it->fired = false;
    }
    TweenCore::Rewind();
  }

 protected:
  void ApplyProgress(float progress) override {
    // The sequence's ease warps the whole timeline: InQuad at progress 0.5 on a 4 s sequence puts
    // it at 1 s.
    const double s = static_cast<double>(EaseValue(ease, progress)) * duration;
    // Children are told to finish outright at the end, since rounding the duration to float can
    // leave s slightly short of a child's own end.
    const bool atEnd = progress >= 1.0f;
    for (auto& item : items) {
      // A callback or a child may kill the sequence midway; the items after it must then not run.
      if (killed) return;
      if (item.tween) {
        TweenCore& t = *item.tween;
        const double local = s - item.start - t.delay;
        if (local + kEpsilon >= 0) {
          // Children past their end still get this call at each step, so where two drive the same
          // property, the one later in items is applied last.
          t.Goto(std::max(0.0, local), atEnd);
        } else if (t.started && !t.completed) {
          // Time can run backwards, in a yoyo loop or under an ease that dips; an unfinished child
          // now ahead of its start is held at its first moment.
          t.Goto(0, false);
        }
      } else if (!item.fired && s + kEpsilon >= item.start) {
        // Marked before the call, so the callback does not repeat until Rewind clears the mark.
        item.fired = true;
        Fire(item.callback, "sequence callback");
      }
    }
  }
};

}  // namespace

// ---- TweenCore -------------------------------------------------------------------------------

bool TweenCore::LinksAlive() const {
  for (const auto& l : links) {
    // A null link counts as dead, while a tween without links counts as alive.
    if (!l || !l->alive) return false;
  }
  return true;
}

float TweenCore::FullDuration() const {
  if (loops < 0) return kEndless;
  return duration * static_cast<float>(std::max(1, loops));
}

void TweenCore::Fire(const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (...) {
    // A failing callback is logged and the tween goes on, unlike a failure while applying a value,
    // which makes Goto kill the tween.
    Engine::LogCallbackFailure(owner, what);
  }
}

void TweenCore::Rewind() {
  completed = false;
  currentLoop = 0;
}

// Takes seconds counted after the delay; finish forces the end whatever the time is.
void TweenCore::Goto(double t, bool finish) {
  if (killed) return;
  try {
    if (!started) {
      // Capture waits for the first Goto, so it runs after any delay and, in a sequence, when the
      // child's turn comes.
      started = true;
      Capture();
    }
    const int loopCount = loops < 0 ? std::numeric_limits<int>::max() : std::max(1, loops);
    const double total = loops < 0 ? std::numeric_limits<double>::infinity()
                                   : static_cast<double>(duration) * loopCount;
    bool done = finish || t + kEpsilon >= total;
    int loop = 0;
    float progress = 1.0f;
    if (duration > 0) {
      if (done) {
        // An endless tween has no last loop, so when forced to finish it ends the loop it is in.
        loop = loops < 0 ? currentLoop : loopCount - 1;
        progress = 1.0f;
      } else {
        // With duration 2, t = 5 falls in loop 2 at progress 0.5.
        loop = static_cast<int>(std::floor(t / duration));
        progress = static_cast<float>((t - loop * static_cast<double>(duration)) / duration);
      }
    } else {
      loop = loops < 0 ? 0 : loopCount - 1;
    }
    if (loop > currentLoop && loopType == LoopType::Restart) {
      // A sequence starting a new loop puts its children back before replaying them.
      ApplyProgress(1.0f);
      Rewind();
      started = true;
    }
    // Must follow the Rewind above, which resets this to 0.
    currentLoop = loop;
    // Odd loops run backwards, so two yoyo loops end at the start value and three at the target.
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) progress = 1.0f - progress;
    ApplyProgress(progress);
  } catch (...) {
    Engine::LogCallbackFailure(owner, "tween update");
    killed = true;
    return;
  }
  if (killed) return;
  Fire(onUpdate, "tween OnUpdate");
  const bool finished = finish || (loops >= 0 && t + kEpsilon >= FullDuration());
  // The completed mark keeps OnComplete to one call until a Rewind.
  if (finished && !completed) {
    completed = true;
    Fire(onComplete, "tween OnComplete");
  }
}

// ---- handles ---------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (_core) _core->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (_core) _core->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (_core) {
    // Zero means one pass; a negative count loops without end.
    _core->loops = loops == 0 ? 1 : loops;
    _core->loopType = type;
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (_core) _core->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (_core) _core->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::SetLink(const Object& object) {
  if (_core) _core->links.push_back(object.Life());
  return *this;
}

Tween& Tween::Pause() {
  if (_core) _core->paused = true;
  return *this;
}

Tween& Tween::Play() {
  if (_core) _core->paused = false;
  return *this;
}

void Tween::Complete() {
  // A nested tween is timed by its sequence and cannot be completed by itself.
  if (!_core || _core->killed || _core->nested) return;
  if (!_core->LinksAlive()) {
    // With a target gone the tween ends without touching it and without calling OnComplete.
    _core->killed = true;
    return;
  }
  _core->elapsed = _core->delay + std::min<double>(_core->FullDuration(), _core->duration * 1.0);
  _core->Goto(_core->FullDuration(), true);
  _core->killed = true;
}

void Tween::Kill(bool complete) {
  if (!_core) return;
  if (complete) {
    Complete();
  }
  // Also applies to a nested tween, which its sequence then passes over without effect.
  _core->killed = true;
}

bool Tween::IsActive() const { return _core && !_core->killed; }
bool Tween::IsPlaying() const { return IsActive() && !_core->paused && !_core->completed; }
bool Tween::IsComplete() const { return _core && _core->completed; }
float Tween::Duration() const { return _core ? _core->duration : 0.0f; }
double Tween::Elapsed() const { return _core ? std::max(0.0, _core->elapsed - _core->delay) : 0.0; }

// ---- sequences -------------------------------------------------------------------------------

Sequence Sequence::Create() {
  Sequence s;
  auto core = std::make_shared<SequenceCore>();
  s._core = core;
  RegisterTween(core);
  return s;
}

namespace {
// The cast is unchecked, so the core must be one made by Sequence::Create.
SequenceCore* AsSequence(const std::shared_ptr<TweenCore>& core) { return static_cast<SequenceCore*>(core.get()); }

bool Adopt(const std::shared_ptr<TweenCore>& sequence, const Tween& tween) {
  // Null handles, the sequence itself and tweens already in a sequence are refused, and the
  // calling method then changes nothing.
  if (!sequence || !tween.Core() || tween.Core() == sequence || tween.Core()->nested) return false;
  // From here the runner skips the tween and drops it from its list; the sequence's item keeps it
  // alive.
  tween.Core()->nested = true;
  tween.Core()->elapsed = 0;
  return true;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (!Adopt(_core, tween)) return *this;
  SequenceCore* s = AsSequence(_core);
  // Read before Add, which moves the end. After Append of 2 s and Join of 3 s, both start at 0 and
  // the next Append starts at 3.
  const double at = s->duration;
  s->lastStart = at;
  s->Add({at, tween.Core(), nullptr, false});
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  if (!Adopt(_core, tween)) return *this;
  SequenceCore* s = AsSequence(_core);
  s->Add({s->lastStart, tween.Core(), nullptr, false});
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  if (!Adopt(_core, tween)) return *this;
  SequenceCore* s = AsSequence(_core);
  s->lastStart = atSeconds;
  s->Add({atSeconds, tween.Core(), nullptr, false});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!_core) return *this;
  SequenceCore* s = AsSequence(_core);
  // An interval is an empty stretch of time: a tween with nothing to animate.
  auto gap = std::make_shared<TweenCore>();
  gap->duration = std::max(0.0f, seconds);
  gap->ease = Ease::Linear;
  gap->nested = true;
  // A Join after an interval therefore starts together with the interval.
  s->lastStart = s->duration;
  s->Add({s->duration, gap, nullptr, false});
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (!_core) return *this;
  SequenceCore* s = AsSequence(_core);
  // Leaves lastStart alone, so a Join after a callback still lines up with the tween before it.
  s->Add({s->duration, nullptr, std::move(callback), false});
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (!_core) return *this;
  SequenceCore* s = AsSequence(_core);
  // A time past the current end lengthens the sequence up to the callback.
  s->Add({atSeconds, nullptr, std::move(callback), false});
  return *this;
}

// ---- factories -------------------------------------------------------------------------------

Tween DoMove(RectTransform& t, Vector3 target, float duration) {
  // The lambdas keep a bare pointer, so the owner's Life() goes along for the link test that
  // precedes Goto.
  RectTransform* p = &t;
  return MakeValueTween<Vector3>([p] { return p->Position(); }, [p](const Vector3& v) { p->SetPosition(v); },
                                 target, duration, t.Owner().Life());
}

Tween DoLocalMove(RectTransform& t, Vector3 target, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<Vector3>([p] { return p->LocalPosition(); },
                                 [p](const Vector3& v) { p->SetLocalPosition(v); }, target, duration,
                                 t.Owner().Life());
}

Tween DoAnchorPos(RectTransform& t, Vector2 target, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<Vector2>([p] { return p->AnchoredPosition(); },
                                 [p](const Vector2& v) { p->SetAnchoredPosition(v); }, target, duration,
                                 t.Owner().Life());
}

Tween DoAnchorPosX(RectTransform& t, float x, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<float>([p] { return p->AnchoredPosition().x; },
                               [p](const float& v) { p->SetAnchoredPosition({v, p->AnchoredPosition().y}); }, x,
                               duration, t.Owner().Life());
}

Tween DoAnchorPosY(RectTransform& t, float y, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<float>([p] { return p->AnchoredPosition().y; },
                               [p](const float& v) { p->SetAnchoredPosition({p->AnchoredPosition().x, v}); }, y,
                               duration, t.Owner().Life());
}

Tween DoScale(RectTransform& t, Vector3 target, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<Vector3>([p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); },
                                 target, duration, t.Owner().Life());
}

Tween DoScale(RectTransform& t, float target, float duration) {
  return DoScale(t, Vector3{target, target, target}, duration);
}

Tween DoLocalRotate(RectTransform& t, float degrees, float duration) {
  RectTransform* p = &t;
  return MakeValueTween<float>([p] { return p->LocalRotation(); }, [p](const float& v) { p->SetLocalRotation(v); },
                               degrees, duration, t.Owner().Life());
}

Tween DoFloat(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
              const Object* target) {
  return MakeValueTween<float>(std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, end, duration,
                               target ? target->Life() : nullptr);
}

// ---- runner ----------------------------------------------------------------------------------

// Made between frames, a tween belongs to the next frame: that frame shows its start.
std::int64_t CreationFrame(const Engine& engine) {
  return engine.FrameCount() + (engine.Phase() == FramePhase::Idle ? 1 : 0);
}

void RegisterTween(const std::shared_ptr<TweenCore>& core) {
  if (Engine::HasCurrent()) core->createdFrame = CreationFrame(Engine::Current());
  if (s_runner) {
    s_runner->Add(core);
  } else {
    // Static, so the warning appears once however many tweens are made.
    static bool warned = false;
    if (!warned) Log::Warning("no tween runner is installed: tweens do not play");
    warned = true;
  }
}

// Runners stack: the newest becomes current and remembers the one before it, so destroy them in
// reverse order.
TweenRunner::TweenRunner(Engine& engine) : _engine(engine), _previous(s_runner) { s_runner = this; }

TweenRunner::~TweenRunner() {
  if (s_runner == this) s_runner = _previous;
}

TweenRunner* TweenRunner::Current() { return s_runner; }

void TweenRunner::Add(const std::shared_ptr<TweenCore>& core) {
  // A tween made by a callback during OnAnimate waits in _added, so the running pass neither
  // visits it nor has its list changed.
  core->createdFrame = CreationFrame(_engine);
  (_running ? _added : _active).push_back(core);
}

int TweenRunner::ActiveCount() const {
  int n = 0;
  for (const auto& c : _active) n += (!c->killed && !c->nested) ? 1 : 0;
  for (const auto& c : _added) n += (!c->killed && !c->nested) ? 1 : 0;
  return n;
}

void TweenRunner::KillAll(bool complete) {
  // Works on a copy because completing a tween can run callbacks that add new ones; those are not
  // killed here.
  auto all = _active;
  all.insert(all.end(), _added.begin(), _added.end());
  for (auto& c : all) {
    if (c->nested) continue;
    Tween(c).Kill(complete);
  }
}

int TweenRunner::KillTweensOf(const Object& target, bool complete) {
  int count = 0;
  auto all = _active;
  all.insert(all.end(), _added.begin(), _added.end());
  for (auto& c : all) {
    if (c->nested || c->killed) continue;
    // Only a tween's own links are compared: a sequence is not matched through its children. The
    // break counts a tween once even if it is linked twice.
    for (const auto& l : c->links) {
      if (l == target.Life()) {
        Tween(c).Kill(complete);
        ++count;
        break;
      }
    }
  }
  return count;
}

void TweenRunner::OnSceneUnloaded() {
  // Linked tweens die with their targets; unlinked ones cannot tell, so they end with the scene.
  for (auto* list : {&_active, &_added}) {
    for (auto& c : *list) {
      // For a sequence, links on its children count as well.
      if (!c->nested && !c->HasLinks()) c->killed = true;
    }
  }
}

void TweenRunner::OnAnimate(float deltaTime) {
  const std::int64_t frame = _engine.FrameCount();
  _running = true;
  for (size_t i = 0; i < _active.size(); ++i) {
    TweenCore& c = *_active[i];
    if (c.killed || c.nested || c.paused) continue;
    // In the frame a tween belongs to, no time is added, so that frame shows its start value.
    if (c.createdFrame < frame) c.elapsed += deltaTime;
    if (!c.LinksAlive()) {
      c.killed = true;
      continue;
    }
    if (c.elapsed + kEpsilon < c.delay) continue;
    // Time beyond the delay is kept: elapsed 0.55 with delay 0.5 starts at 0.05.
    c.Goto(c.elapsed - c.delay, false);
    if (c.completed) c.killed = true;
  }
  _running = false;
  // Removal waits until the pass is over, so the indices above stay valid.
  std::erase_if(_active, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->nested; });
  for (auto& c : _added) _active.push_back(std::move(c));
  _added.clear();
}

}  // namespace dm
