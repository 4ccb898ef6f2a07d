// Texture pixel storage and the incremental upload into its Cairo surface.
#include "platform/render/texture.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/log.h"
#include "platform/render/framebuffer.h"

namespace dm {

namespace {
// Keeps each picture twice: straight-alpha texels in _pixels with row 0 at the bottom, and a
// premultiplied Cairo surface with row 0 at the top. Writes change only the texels and note a
// pending fill or a bounding rectangle; the surface lags behind until Apply converts those parts
// and raises the generation. Applied changes join a bounded history, from which ChangesSince tells
// the holder of an older generation what to refresh. A same-size framebuffer copy fills both forms
// at once and needs no Apply.
std::uint64_t NextTextureId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// One row of premultiplied ARGB32 words to straight-alpha texels; an opaque row (a screen's) needs
// no division, only the bytes moved.
void UnpremultiplyRow(const std::uint32_t* row, Rgba8* out, int count) {
  // Only alpha bits start set, so the value stays 0xFF000000 exactly when every pixel in the row
  // has alpha 255.
  std::uint32_t alphas = 0xFF000000u;
  for (int i = 0; i < count; ++i) alphas &= row[i];
  if (alphas == 0xFF000000u) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t p = row[i];
      out[i] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255};
    }
    return;
  }
  for (int i = 0; i < count; ++i) out[i] = Unpremultiply(row[i]);
}
}  // namespace

// Grows to the bounding box of both areas, with x1 and y1 exclusive: texel (0, 0) plus texel (5,
// 5) gives 0, 0, 6, 6, including untouched texels between them. Empty areas are ignored so they
// cannot stretch the box.
void Texture::Region::Add(int ax0, int ay0, int ax1, int ay1) {
  if (ax1 <= ax0 || ay1 <= ay0) return;
  if (!Any()) {
    *this = {ax0, ay0, ax1, ay1};
    return;
  }
  x0 = std::min(x0, ax0);
  y0 = std::min(y0, ay0);
  x1 = std::max(x1, ax1);
  y1 = std::max(y1, ay1);
}

// Sizes are clamped to 0–16384, so the result can be smaller than asked; callers must read the
// size back, as CopyOf does.
Texture::Texture(int width, int height)
    : _width(std::clamp(width, 0, 16384)), _height(std::clamp(height, 0, 16384)), _id(NextTextureId()) {
  _pixels.assign(std::size_t(_width) * std::size_t(_height), Rgba8{});
  _surface = SurfaceRef::Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height));
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  const cairo_status_t status = cairo_surface_status(png);
  if (status != CAIRO_STATUS_SUCCESS) {
    // Cairo returns an error surface, not null, on failure, and it still has to be destroyed.
    cairo_surface_destroy(png);
    Log::Error("Could not load image " + path + ": " + cairo_status_to_string(status));
    // The caller gets a usable texture even on failure: an 8×8 checkerboard of 4-texel squares,
    // with texel (0, 0) magenta and (4, 0) black.
    auto checker = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) checker->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? Color::Black() : Color::Magenta());
    checker->Apply();
    return checker;
  }
  // Through a framebuffer so every PNG pixel format arrives as premultiplied ARGB32.
  Framebuffer staging(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
  cairo_t* cr = cairo_create(staging.Surface());
  // SOURCE replaces the staging pixels, alpha included, instead of blending the picture over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  return CopyOf(staging);
}

std::shared_ptr<Texture> Texture::CopyOf(const Framebuffer& source) {
  auto texture = std::make_shared<Texture>(source.Width(), source.Height());
  // The sizes differ only if the constructor clamped them; then ReadPixels takes the part that
  // fits, from the lower left.
  if (texture->_width == source.Width() && texture->_height == source.Height()) {
    texture->TakeAppliedCopy(source);
  } else {
    texture->ReadPixels(source, 0, 0, source.Width(), source.Height(), 0, 0);
    texture->Apply();
  }
  return texture;
}

// Requires the source to have this texture's size, because whole rows are copied without clipping.
void Texture::TakeAppliedCopy(const Framebuffer& source) {
  if (_width == 0 || _height == 0) return;
  cairo_surface_t* s = _surface.Get();
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::uint8_t* from = source.Data();
  for (int y = 0; y < _height; ++y) {  // rows from the top in both images
    const std::uint8_t* row = from + std::size_t(y) * std::size_t(source.Stride());
    // Both sides are premultiplied ARGB32, so the bytes move unchanged; rows are copied singly
    // because the strides may differ.
    std::memcpy(data + std::size_t(y) * std::size_t(stride), row, std::size_t(_width) * 4);
    UnpremultiplyRow(reinterpret_cast<const std::uint32_t*>(row), &_pixels[std::size_t(_height - 1 - y) * _width],
                     _width);
  }
  cairo_surface_mark_dirty(s);
  // Recorded as a write of the whole area. Nothing is marked dirty, since texels and surface
  // already agree.
  RecordApplied({_generation + 1, false, Rgba8{}, Region{0, 0, _width, _height}});
}

void Texture::RecordApplied(const AppliedChange& change) {
  _generation = change.generation;
  // Dropping the oldest change bounds the history; ChangesSince then answers "unknown" to holders
  // further behind.
  if (_history.size() == kHistory) _history.erase(_history.begin());
  _history.push_back(change);
}

void Texture::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  _pixels[std::size_t(y) * _width + x] = ToRgba8(color);
  _dirty.Add(x, y, x + 1, y + 1);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return Color::Clear();
  return ToColor(_pixels[std::size_t(y) * _width + x]);
}

void Texture::SetPixels(int x, int y, int w, int h, const Color* block) {
  if (!block || w <= 0 || h <= 0) return;
  const int cx0 = std::max(x, 0), cy0 = std::max(y, 0);
  // The sum is taken in 64 bits so that a large x plus w cannot overflow before it is clipped.
  const int cx1 = int(std::min<long long>(static_cast<long long>(x) + w, _width));
  const int cy1 = int(std::min<long long>(static_cast<long long>(y) + h, _height));
  if (cx1 <= cx0 || cy1 <= cy0) return;
  for (int ty = cy0; ty < cy1; ++ty) {
    // Skips the clipped part of the block: with x = -2 and w = 5, cx0 is 0 and each row starts at
    // its third colour.
    const Color* src = block + std::size_t(ty - y) * std::size_t(w) + std::size_t(cx0 - x);
    Rgba8* dst = &_pixels[std::size_t(ty) * _width + cx0];
    for (int tx = cx0; tx < cx1; ++tx) *dst++ = ToRgba8(*src++);
  }
  _dirty.Add(cx0, cy0, cx1, cy1);
}

void Texture::SetPixels(const std::vector<Color>& all) {
  // A vector of another length is ignored as a whole, as rows would not line up.
  if (all.size() != _pixels.size()) return;
  SetPixels(0, 0, _width, _height, all.data());
}

void Texture::Fill(const Color& color) {
  _fillColor = ToRgba8(color);
  std::fill(_pixels.begin(), _pixels.end(), _fillColor);
  // Later writes add to the emptied dirty region, and Apply paints the fill before uploading them,
  // so they end up on top.
  _pendingFill = true;
  _dirty.Clear();  // everything written before is overwritten by the fill
}

void Texture::ReadPixels(const Framebuffer& source, int srcX, int srcY, int w, int h, int destX,
                         int destY) {
  // Clip against the source, then against this texture, keeping source and destination aligned.
  // 64-bit arithmetic so extreme arguments cannot overflow.
  using I = long long;
  // Destination minus source offset lets all limits be expressed in source coordinates. With srcX
  // = -5, w = 20 and destX = 0 the offset is 5, so source columns 0 to 14 land on 5 to 19, if both
  // images are wide enough.
  const I dxOff = I(destX) - srcX, dyOff = I(destY) - srcY;
  const I lx0 = std::max<I>({srcX, 0, -dxOff});
  const I ly0 = std::max<I>({srcY, 0, -dyOff});
  const I lx1 = std::min<I>({I(srcX) + std::max(w, 0), source.Width(), I(_width) - dxOff});
  const I ly1 = std::min<I>({I(srcY) + std::max(h, 0), source.Height(), I(_height) - dyOff});
  if (lx1 <= lx0 || ly1 <= ly0) return;
  const int sx0 = int(lx0), sy0 = int(ly0), sx1 = int(lx1), sy1 = int(ly1);
  const int dx = int(dxOff), dy = int(dyOff);
  const std::uint8_t* data = source.Data();
  for (int sy = sy0; sy < sy1; ++sy) {
    // The framebuffer stores its top row first, while sy counts from the bottom.
    const int rowFromTop = source.Height() - 1 - sy;
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(rowFromTop) * source.Stride());
    UnpremultiplyRow(row + sx0, &_pixels[std::size_t(sy + dy) * _width + (sx0 + dx)], sx1 - sx0);
  }
  _dirty.Add(sx0 + dx, sy0 + dy, sx1 + dx, sy1 + dy);
}

void Texture::Apply() {
  if (!_pendingFill && !_dirty.Any()) return;
  if (_width == 0 || _height == 0) {
    _pendingFill = false;
    _dirty.Clear();
    return;
  }
  // Captured before the flags are cleared below, as the history needs the fill and region being
  // applied.
  AppliedChange change{_generation + 1, _pendingFill, _fillColor, _dirty};
  if (_pendingFill) {
    // One solid paint instead of converting every texel.
    cairo_t* cr = cairo_create(_surface.Get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Color c = ToColor(_fillColor);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_paint(cr);
    cairo_destroy(cr);
    _pendingFill = false;
  }
  if (_dirty.Any()) Upload(_dirty);
  _dirty.Clear();
  RecordApplied(change);
}

Texture::Changes Texture::ChangesSince(std::uint64_t since) const {
  Changes out;
  // A caller that is already up to date gets an empty result.
  if (since >= _generation) return out;
  // Applies are numbered one by one, so the history holds every change after `since` exactly when
  // its oldest entry is at most since + 1.
  if (_history.empty() || _history.front().generation > since + 1) {
    out.unknown = true;
    return out;
  }
  Region written;
  for (const AppliedChange& c : _history) {
    if (c.generation <= since) continue;
    if (c.fill) {
      out.fill = true;
      out.fillColor = ToColor(c.fillColor);
      written.Clear();  // a fill covers whatever was written before it
    }
    // Merged into one box, so the result may cover more than was written but never less; a pure
    // fill adds an empty region, which Add ignores.
    written.Add(c.region.x0, c.region.y0, c.region.x1, c.region.y1);
  }
  out.x0 = written.x0;
  out.y0 = written.y0;
  out.x1 = written.x1;
  out.y1 = written.y1;
  return out;
}

void Texture::Upload(const Region& r) {
  cairo_surface_t* s = _surface.Get();
  // Cairo requires a flush before direct access to the pixels and a dirty mark afterwards, or it
  // may use stale contents.
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = r.y0; y < r.y1; ++y) {
    auto* dst = reinterpret_cast<std::uint32_t*>(data + std::size_t(_height - 1 - y) * stride) + r.x0;
    const Rgba8* src = &_pixels[std::size_t(y) * _width + r.x0];
    for (int x = r.x0; x < r.x1; ++x) *dst++ = Premultiply(*src++);
  }
  // The rectangle is flipped too: in a height of 10, texel rows 2 to 4 (y1 = 5) are surface rows 5
  // to 7, starting at 10 - 5.
  cairo_surface_mark_dirty_rectangle(s, r.x0, _height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
}

}  // namespace dm
