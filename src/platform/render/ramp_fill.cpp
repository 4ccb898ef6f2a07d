// Scanline fill of a convex polygon with a colour ramp, and convex polygon clipping.
#include "platform/render/ramp_fill.h"

#include <algorithm>
#include <cmath>

#include "platform/render/pixel_format.h"

namespace dm {
namespace {

constexpr int kSampleRows = 4;  // sample rows per pixel row, for the coverage of sloped edges

// c * a / 255 on each of the four channels of a premultiplied word (a in 0–255).
std::uint32_t ScaleWord(std::uint32_t c, std::uint32_t a) {
  std::uint32_t rb = (c & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((c >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  return rb | (ag << 8);
}

// Premultiplied src over dst.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) { return src + ScaleWord(dst, 255 - (src >> 24)); }

// Signed area: positive for one winding, negative for the other.
float SignedArea(std::span<const Vector2> p) {
  float sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vector2 a = p[i], b = p[(i + 1) % p.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

// Where the convex polygon crosses the horizontal line at y: false when it does not.
bool SpanAt(std::span<const Vector2> polygon, float y, float& left, float& right) {
  left = INFINITY;
  right = -INFINITY;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vector2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) {
      const float x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  return left < right;
}

// Per-row coverage of the pixels between `from` and `to`: a share of the sample rows in `cover`
// (edge pixels) plus whole sample rows counted in `runs` (a difference array over the row).
struct RowCoverage {
  std::vector<float> cover;
  std::vector<float> runs;
  int from = 0, to = 0;  // touched pixels [from, to)

  explicit RowCoverage(int width)
      : cover(std::size_t(width) + 1, 0.0f), runs(std::size_t(width) + 1, 0.0f), from(width), to(0) {}

  void AddSpan(float left, float right, int width) {
    left = std::clamp(left, 0.0f, float(width));
    right = std::clamp(right, 0.0f, float(width));
    if (!(right > left)) return;
    const int l = int(left), r = int(right);
    from = std::min(from, l);
    to = std::max(to, std::min(width, r + 1));
    if (l == r) {
      cover[std::size_t(l)] += right - left;
      return;
    }
    cover[std::size_t(l)] += float(l + 1) - left;
    runs[std::size_t(l) + 1] += 1.0f;
    runs[std::size_t(r)] -= 1.0f;
    if (r < width) cover[std::size_t(r)] += right - float(r);
  }
  void Reset(int width) {
    if (to > from) {
      std::fill(cover.begin() + from, cover.begin() + to + 1, 0.0f);
      std::fill(runs.begin() + from, runs.begin() + to + 1, 0.0f);
    }
    from = width;
    to = 0;
  }
};

}  // namespace

RampTable RampTable::FromStops(std::span<const GradientStop> stops) {
  RampTable table;
  if (stops.empty()) return table;
  std::vector<GradientStop> sorted(stops.begin(), stops.end());
  for (GradientStop& s : sorted) s.offset = std::clamp(s.offset, 0.0f, 1.0f);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.offset < b.offset; });
  for (int i = 0; i < kSize; ++i) {
    const float u = float(i) / float(kSize - 1);
    Color c = sorted.front().color;
    if (u >= sorted.back().offset) {
      c = sorted.back().color;
    } else {
      for (std::size_t s = 1; s < sorted.size(); ++s) {
        if (u > sorted[s].offset) continue;
        const GradientStop& a = sorted[s - 1];
        const GradientStop& b = sorted[s];
        const float span = b.offset - a.offset;
        const float t = span > 0 ? std::clamp((u - a.offset) / span, 0.0f, 1.0f) : 1.0f;
        c = u < a.offset ? a.color
                         : Color{a.color.r + (b.color.r - a.color.r) * t, a.color.g + (b.color.g - a.color.g) * t,
                                 a.color.b + (b.color.b - a.color.b) * t, a.color.a + (b.color.a - a.color.a) * t};
        break;
      }
    }
    table.argb[std::size_t(i)] = Premultiply(ToRgba8(c));
  }
  return table;
}

void FillConvexRamp(std::uint8_t* pixels, int width, int height, int stride, std::span<const Vector2> polygon,
                    const RampAxis& axis, const RampTable& table) {
  if (!pixels || width <= 0 || height <= 0 || polygon.size() < 3) return;
  if (!std::isfinite(axis.perPixel.x) || !std::isfinite(axis.perPixel.y) || !std::isfinite(axis.atOrigin)) return;
  float top = INFINITY, bottom = -INFINITY;
  for (const Vector2& p : polygon) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int firstRow = std::max(0, int(std::floor(top)));
  const int endRow = std::min(height, int(std::ceil(bottom)));
  const float lastIndex = float(RampTable::kSize - 1);
  RowCoverage row(width);
  for (int y = firstRow; y < endRow; ++y) {
    for (int s = 0; s < kSampleRows; ++s) {
      float left = 0, right = 0;
      if (SpanAt(polygon, float(y) + (float(s) + 0.5f) / kSampleRows, left, right)) row.AddSpan(left, right, width);
    }
    if (row.to <= row.from) {
      row.Reset(width);
      continue;
    }
    auto* line = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * std::size_t(stride));
    float u = axis.perPixel.x * (float(row.from) + 0.5f) + axis.perPixel.y * (float(y) + 0.5f) + axis.atOrigin;
    float whole = 0;  // sample rows covering the pixel completely, running sum of `runs`
    for (int x = row.from; x < row.to; ++x, u += axis.perPixel.x) {
      whole += row.runs[std::size_t(x)];
      const float coverage = (whole + row.cover[std::size_t(x)]) / kSampleRows;
      if (coverage <= 0.0f) continue;
      const int index = int(std::clamp(u, 0.0f, 1.0f) * lastIndex + 0.5f);
      std::uint32_t colour = table.argb[std::size_t(index)];
      if (colour == 0) continue;
      if (coverage < 1.0f) colour = ScaleWord(colour, std::uint32_t(coverage * 255.0f + 0.5f));
      line[x] = Over(colour, line[x]);
    }
    row.Reset(width);
  }
}

std::vector<Vector2> ClipConvexPolygon(std::span<const Vector2> subject, std::span<const Vector2> clip) {
  std::vector<Vector2> out(subject.begin(), subject.end());
  if (clip.size() < 3 || subject.size() < 3) return {};
  // Inside is to the left of each clip edge for a positive winding; flip the test for the other.
  const float orientation = SignedArea(clip) >= 0 ? 1.0f : -1.0f;
  std::vector<Vector2> in;
  for (std::size_t e = 0; e < clip.size() && !out.empty(); ++e) {
    const Vector2 a = clip[e], b = clip[(e + 1) % clip.size()];
    const auto side = [&](Vector2 p) { return orientation * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
    in.swap(out);
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Vector2 p = in[i], q = in[(i + 1) % in.size()];
      const float sp = side(p), sq = side(q);
      if (sp >= 0) out.push_back(p);
      if ((sp >= 0) != (sq >= 0)) {
        const float t = sp / (sp - sq);
        out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
      }
    }
  }
  if (out.size() < 3) out.clear();
  return out;
}

}  // namespace dm
