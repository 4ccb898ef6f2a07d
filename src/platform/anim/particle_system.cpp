// Particle emission, simulation and drawing.
#include "platform/anim/particle_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/render/render_context.h"
#include "platform/render/texture.h"

namespace dm {

// Carries particles from birth to drawing: Play arms emission, Simulate moves the living ones and
// then emits by burst and rate, SpawnOne rolls the start values, and Draw converts world positions
// to local space. Random values come from one generator that Play reseeds for a new run, so adding
// or reordering Random01 calls changes the resulting effect. Palette builds a gradient from a
// list, and an empty list leaves the default white.
MinMaxGradient MinMaxGradient::Palette(std::vector<Color> colors) {
  MinMaxGradient g;
  g.mode = Mode::Palette;
  if (!colors.empty()) g.colorMin = g.colorMax = colors.front();
  g.palette = std::move(colors);
  return g;
}

void ParticleSystem::Awake() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  Graphic::OnEnable();
  IAnimated::Register(this, this);
}

void ParticleSystem::OnDisable() {
  Graphic::OnDisable();
  IAnimated::Unregister(this);
}

float ParticleSystem::Random01() {
  // SplitMix64: tiny, fast and the same on every machine.
  std::uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
  // Calling Play while already emitting just lifts a pause; the cycle time and the random sequence
  // carry on.
  if (!_playing || !_emitting) {
    _rng = randomSeed;
    _time = 0;
    _emitCarry = 0;
    _nextBurst = 0;
  }
  _playing = true;
  _emitting = true;
  _paused = false;
}

void ParticleSystem::Stop(StopBehavior behavior) {
  // Living particles keep moving after this, since Simulate updates them before it looks at the
  // emission flags.
  _emitting = false;
  if (behavior == StopBehavior::StopEmittingAndClear) {
    _particles.clear();
    _playing = false;
  }
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
  // Spawns over the limit are dropped, not queued, and use up no random numbers.
  if (static_cast<int>(_particles.size()) >= main.maxParticles) return;
  Particle p;
  Vector2 origin = Transform().Position().XY();
  switch (shape.shape) {
    case Shape::Point: break;
    case Shape::Circle: {
      const float a = Random01() * 6.2831853f;
      // The square root spreads points evenly over the area; a plain random radius would crowd
      // them at the centre.
      const float r = shape.radius * std::sqrt(Random01());
      origin += Vector2{std::cos(a) * r, std::sin(a) * r};
      break;
    }
    case Shape::Box:
      origin += Vector2{(Random01() - 0.5f) * shape.boxSize.x, (Random01() - 0.5f) * shape.boxSize.y};
      break;
  }
  // The random factor runs from -1 to 1: direction 90 with spread 30 gives angles from 60 to 120
  // degrees.
  const float dir = (shape.direction + (Random01() * 2 - 1) * shape.spread) * kDegToRad;
  const float speed = Range(main.startSpeed);
  p.position = origin;
  p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
  // The floor keeps the age / lifetime division in Draw away from zero.
  p.lifetime = std::max(0.01f, Range(main.startLifetime));
  p.size = Range(main.startSize);
  p.rotation = Range(main.startRotation);
  p.angularVelocity = Range(main.angularVelocity);
  const MinMaxGradient& c = main.startColor;
  switch (c.mode) {
    case MinMaxGradient::Mode::Color: p.color = c.colorMin; break;
    case MinMaxGradient::Mode::TwoColors: p.color = Color::Lerp(c.colorMin, c.colorMax, Random01()); break;
    case MinMaxGradient::Mode::Palette:
      // With four colours, a draw of 0.6 gives 2.4 and so picks index 2.
      p.color = c.palette.empty()
                    ? c.colorMin
                    : c.palette[std::min(c.palette.size() - 1, static_cast<size_t>(Random01() * c.palette.size()))];
      break;
  }
  _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (_paused || dt <= 0) return;
  // Age and move what exists, then emit for this step.
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity.y -= main.gravity * dt;
    // Drag 2 over a step of 0.1 s keeps 80% of the velocity. The floor at 0 makes a long step stop
    // the particle rather than reverse it.
    if (main.drag > 0) p.velocity = p.velocity * std::max(0.0f, 1 - main.drag * dt);
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!_playing || !_emitting) return;
  const float start = _time;
  _time += dt;
  if (emission.enabled) {
    // Bursts must be listed in ascending time, because the first one still in the future ends the
    // scan.
    for (; _nextBurst < emission.bursts.size(); ++_nextBurst) {
      const Burst& b = emission.bursts[_nextBurst];
      if (b.time > _time) break;
      if (b.time >= start || start == 0) Emit(b.count);
    }
    // The fraction left over is carried to the next step: 10 per second at 0.25 s gives 2.5, so 2
    // are emitted and 0.5 kept, and the next step emits 3.
    _emitCarry += emission.rateOverTime * dt;
    const int n = static_cast<int>(_emitCarry);
    _emitCarry -= static_cast<float>(n);
    Emit(n);
  }
  if (_time >= main.duration) {
    if (main.loop) {
      _time = std::fmod(_time, std::max(0.001f, main.duration));
      _nextBurst = 0;
    } else {
      _emitting = false;
    }
  }
}

namespace {

// Soft round dots, white with alpha falling off towards the rim, one per pixel diameter. Blitting
// one at a whole-pixel position is far cheaper than filling an anti-aliased circle.
const Texture& SoftDot(int diameter) {
  // Dots are built on first use and kept for later calls. Slot 0 stays empty because diameters are
  // clamped to 1–64.
  static std::vector<std::shared_ptr<Texture>> dots(65);
  diameter = std::clamp(diameter, 1, 64);
  auto& dot = dots[static_cast<size_t>(diameter)];
  if (!dot) {
    dot = std::make_shared<Texture>(diameter, diameter);
    const float r = diameter * 0.5f;
    for (int y = 0; y < diameter; ++y) {
      for (int x = 0; x < diameter; ++x) {
        const float dx = x + 0.5f - r, dy = y + 0.5f - r;
        const float d = std::sqrt(dx * dx + dy * dy) / r;
        // Alpha is full out to about 55% of the radius, then falls to 0 at the rim; the smoothstep
        // below rounds off both ends of that ramp.
        const float a = d >= 1 ? 0.0f : std::min(1.0f, (1 - d) * 2.2f);
        dot->SetPixel(x, y, Color{1, 1, 1, a * a * (3 - 2 * a)});
      }
    }
    dot->Apply();
  }
  return *dot;
}

}  // namespace

void ParticleSystem::Draw(RenderContext& rc, const Rect&) {
  if (_particles.empty()) return;
  const Matrix2D toLocal = Transform().WorldToLocal();
  // The root of the determinant is the average scale: doubling both axes gives determinant 4 and
  // scale 2.
  const float scale = std::sqrt(std::fabs(toLocal.Determinant()));
  const Color tint = DrawColor();
  if (look == Look::Dust) {
    // Dots are drawn in screen pixels, each centred on its whole pixel.
    const Matrix2D device = rc.CurrentTransform();
    const float deviceScale = std::sqrt(std::fabs(device.Determinant()));
    // Undoing the current transform lets the rectangles below be given in pixels.
    ScopedTransform screen(rc, device.Inverse());
    for (const Particle& p : _particles) {
      const Vector2 l = toLocal.Apply(p.position);
      const Vector2 c = device.Apply({l.x, l.y});
      const float life = p.age / p.lifetime;
      const float fade = life < 0.66f ? 1.0f : std::max(0.0f, (1 - life) / 0.34f);
      Color color = p.color * tint;
      color.a *= fade * 0.8f;
      // A dot grows from 70% to 100% of its size over its life. Above 64 pixels the rectangle
      // keeps growing while SoftDot returns its largest texture, which is stretched.
      const int d = std::max(1, static_cast<int>(std::lround(p.size * scale * deviceScale * (0.7f + 0.3f * life))));
      const float x = std::round(c.x - d * 0.5f), y = std::round(c.y - d * 0.5f);
      rc.DrawTexture(SoftDot(d), {x, y, static_cast<float>(d), static_cast<float>(d)}, color);
    }
    return;
  }
  for (const Particle& p : _particles) {
    const Vector2 l = toLocal.Apply(p.position);
    const float life = p.age / p.lifetime;
    // Fade out over the last third of the life.
    const float fade = life < 0.66f ? 1.0f : std::max(0.0f, (1 - life) / 0.34f);
    Color c = p.color * tint;
    c.a *= fade;
    const float size = p.size * scale;
    ScopedTransform at(rc, Matrix2D::TRS({l.x, l.y}, p.rotation, {1, 1}));
    // A paper strip that seems to flip as it spins: its width breathes with the rotation.
    const float w = size * (0.35f + 0.65f * std::fabs(std::cos(p.rotation * kDegToRad * 1.7f)));
    rc.FillRect({-w * 0.5f, -size * 0.3f, w, size * 0.6f}, c);
  }
}

}  // namespace dm
