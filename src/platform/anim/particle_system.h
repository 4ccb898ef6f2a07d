// Particle effects drawn in their canvas: confetti (coloured spinning rectangles) and dust (soft
// dots). Deterministic: the same seed and the same frame times give the same particles.
//
//   ps->main.startColor = inkColor;   // or MinMaxGradient::Palette({...}) for confetti
//   ps->emission.rateOverTime = 40;
//   ps->Play(); ps->Stop(ParticleSystem::StopBehavior::StopEmitting); ps->Clear();
// Particles live in world units of the canvas (they stay behind when the emitter moves).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/anim/animated.h"
#include "platform/ui/graphic.h"

namespace dm {

struct MinMaxCurve {
  float min = 0, max = 0;
  MinMaxCurve() = default;
  MinMaxCurve(float constant) : min(constant), max(constant) {}  // NOLINT: implicit like a number
  MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
};

// A start colour: one colour, a random blend of two, or a random pick from a palette.
struct MinMaxGradient {
  enum class Mode { Color, TwoColors, Palette };
  Mode mode = Mode::Color;
  Color colorMin = Color::White();
  Color colorMax = Color::White();
  std::vector<Color> palette;

  MinMaxGradient() = default;
  MinMaxGradient(Color c) : colorMin(c), colorMax(c) {}  // NOLINT: implicit like a colour
  MinMaxGradient(Color a, Color b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
  static MinMaxGradient Palette(std::vector<Color> colors);
  Color color() const { return colorMin; }
};

class ParticleSystem : public Graphic, public IAnimated {
 public:
  enum class Look { Confetti, Dust };
  enum class StopBehavior { StopEmitting, StopEmittingAndClear };
  enum class Shape { Point, Circle, Box };

  struct MainModule {
    float duration = 5;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = false;
    MinMaxCurve startLifetime{1.0f, 1.5f};
    MinMaxCurve startSpeed{200.0f, 400.0f};  // world units per second
    MinMaxCurve startSize{12.0f, 20.0f};
    MinMaxCurve startRotation{0.0f, 360.0f};
    MinMaxCurve angularVelocity{-360.0f, 360.0f};
    MinMaxGradient startColor;
    float gravity = 0;  // world units per second², downwards
    float drag = 0;     // fraction of speed lost per second
    int maxParticles = 1000;
  };
  struct Burst {
    float time = 0;
    int count = 10;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
  };
  struct ShapeModule {
    Shape shape = Shape::Point;
    float radius = 0;       // circle
    Vector2 boxSize{0, 0};  // box
    float direction = 90;   // degrees, counter-clockwise from +x (90 = up)
    float spread = 30;      // degrees either side of the direction
  };
  struct Particle {
    Vector2 position, velocity;
    float age = 0, lifetime = 1, size = 10, rotation = 0, angularVelocity = 0;
    Color color;
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  Look look = Look::Confetti;
  std::uint32_t randomSeed = 1;

  ParticleSystem() { SetRaycastTarget(false); }

  void Play();
  void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
  void Clear() { _particles.clear(); }
  void Pause() { _paused = true; }
  // Playing: emitting, or particles still alive after emission stopped.
  bool IsPlaying() const { return _playing && (_emitting || !_particles.empty()); }
  bool IsEmitting() const { return _playing && _emitting; }
  bool IsPaused() const { return _paused; }
  int ParticleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& Particles() const { return _particles; }
  // Emits `count` particles now.
  void Emit(int count);
  // Advances the simulation by `seconds` (the animation step calls it once per frame).
  void Simulate(float seconds);

  void Animate(float deltaTime) override { Simulate(deltaTime); }
  void Draw(RenderContext& rc, const Rect& rect) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float Random01();
  float Range(const MinMaxCurve& c) { return c.min + (c.max - c.min) * Random01(); }
  void SpawnOne();

  std::vector<Particle> _particles;
  std::uint64_t _rng = 1;
  float _time = 0;
  float _emitCarry = 0;
  size_t _nextBurst = 0;
  bool _playing = false;
  bool _emitting = false;
  bool _paused = false;
};

}  // namespace dm
