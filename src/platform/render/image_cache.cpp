// SVG parsing (librsvg), PNG decoding (Cairo), per-size rasters, tinted copies and the memory budget.
#include "platform/render/image_cache.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>

#include "platform/log.h"
#include "platform/process_context.h"
#include "platform/render/pixel_format.h"

namespace dm {

// Bookkeeping shared by a cache and its assets; assets keep it alive if they outlive the cache.
struct ImageLedger {
  ImageCache::Stats stats;
  // Room for what a screen shows and what comes next (the current and the next stage's pictures
  // at full size, the HUD and a panel's icons), so memory stays flat however many stages are seen.
  std::size_t budget = ImageCache::kDefaultBudgetBytes;
  // Sum of the raster and tint surfaces now kept; whoever adds or drops one must adjust it.
  std::size_t bytes = 0;
  // A counter, not a time: each raster or tint request advances it, so ages compare across assets
  // and tints.
  std::uint64_t clock = 0;
  // Not owning. The cache sets it to null when it goes away or changes ledger, so a surviving
  // asset skips eviction instead of calling a dead cache.
  ImageCache* owner = nullptr;

  // Subtracts at most what is there, since an unsigned total would otherwise wrap to a huge value
  // and force eviction of everything.
  void Remove(std::size_t b) { bytes -= std::min(b, bytes); }
};

namespace {

// Limits requested rasters and an SVG's natural size, but not a PNG's. At four bytes a pixel, a
// raster of 8192×8192 takes 256 MiB.
constexpr int kMaxRasterSide = 8192;

// Unique across every cache, so a tint cache can never confuse rasters of two caches.
std::uint64_t NextRasterId() {
  // Counting from 1 leaves 0, the default id of a Raster, to those never given one.
  static std::atomic<std::uint64_t> next{1};
  return next++;
}
constexpr int kPlaceholderCell = 8;

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), s.end() - long(suffix.size()), [](char a, char b) {
    // tolower is undefined for negative values, which a plain char can hold in non-ASCII paths.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

SurfaceRef MakeSurface(int w, int h) {
  return SurfaceRef::Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
}

SurfaceRef CheckerSurface(int w, int h) {
  SurfaceRef s = MakeSurface(w, h);
  cairo_t* cr = cairo_create(s.Get());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 0, 1);
  for (int y = 0; y < h; y += kPlaceholderCell) {
    // Odd rows start one cell in: at y = 0 the cells begin at x = 0, 16, 32, at y = 8 at x = 8,
    // 24, 40. Cells past the edge are clipped by the surface.
    for (int x = (y / kPlaceholderCell % 2) * kPlaceholderCell; x < w; x += 2 * kPlaceholderCell) {
      cairo_rectangle(cr, x, y, kPlaceholderCell, kPlaceholderCell);
    }
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace

ImageAsset::ImageAsset(std::shared_ptr<ImageLedger> ledger, std::string path)
    : _ledger(std::move(ledger)), _path(std::move(path)) {}

// Gives the rasters' bytes back to the ledger, which the asset's own reference keeps alive even
// after the cache is gone.
ImageAsset::~ImageAsset() {
  for (const Entry& e : _rasters) _ledger->Remove(e.raster.surface.Bytes());
  if (_svg) g_object_unref(_svg);
}

// Every failure returns before the kind and size are set, so the asset stays the 64×64 placeholder
// it was constructed as and can still be drawn.
void ImageAsset::Load() {
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be examined is handled as a missing
  // file.
  if (!std::filesystem::is_regular_file(_path, ec)) {
    Log::Error("Image not found: " + _path);
    ++_ledger->stats.failures;
    return;
  }
  if (EndsWithNoCase(_path, ".svg")) {
    ++_ledger->stats.svgParses;
    GError* error = nullptr;
    // Loading through a GFile made from the path keeps librsvg from treating it as a URI.
    GFile* file = g_file_new_for_path(_path.c_str());
    RsvgHandle* handle = rsvg_handle_new_from_gfile_sync(file, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(file);
    if (!handle) {
      Log::Error("Could not load image " + _path + ": " + (error ? error->message : "unknown SVG error"));
      if (error) g_error_free(error);
      ++_ledger->stats.failures;
      return;
    }
    // Must come before the size query, because lengths in physical units convert through it: at 96
    // dpi, 1in becomes 96 pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    double w = 0, h = 0;
    // Fails for sizes without a pixel value, such as percentages; the viewBox is tried next, then
    // 256×256. Writing !(w > 0) also catches NaN.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || !(w > 0) || !(h > 0)) {
      gboolean hasW, hasH, hasViewBox;
      RsvgLength lw, lh;
      RsvgRectangle viewBox;
      rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
      if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        w = viewBox.width;
        h = viewBox.height;
      } else {
        w = h = 256;
      }
    }
    _svg = handle;
    _kind = ImageKind::Svg;
    // A width of 0.4 rounds to 0 and is raised to 1, which keeps Rasterise from dividing by zero.
    _width = std::clamp(int(std::lround(w)), 1, kMaxRasterSide);
    _height = std::clamp(int(std::lround(h)), 1, kMaxRasterSide);
    return;
  }
  std::string error;
  SurfaceRef png = DecodePng(&error);
  if (!png) {
    Log::Error("Could not load image " + _path + ": " + error);
    ++_ledger->stats.failures;
    return;
  }
  _kind = ImageKind::Png;
  _width = std::max(1, png.Width());
  _height = std::max(1, png.Height());
  // The decoded picture is the raster of its own size, evictable like any other.
  Entry entry;
  entry.raster = {png, NextRasterId(), _width, _height};
  entry.lastUse = ++_ledger->clock;
  // Loading counts the bytes but does not evict; the budget is next enforced when a raster or tint
  // is made.
  _ledger->bytes += png.Bytes();
  _rasters.push_back(entry);
}

// Returns an empty reference on failure and leaves logging to the caller. Failed attempts count as
// decodes too.
SurfaceRef ImageAsset::DecodePng(std::string* error) const {
  ++_ledger->stats.pngDecodes;
  cairo_surface_t* decoded = cairo_image_surface_create_from_png(_path.c_str());
  const cairo_status_t status = cairo_surface_status(decoded);
  if (status != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even on failure, so it has to be released here as well.
    cairo_surface_destroy(decoded);
    if (error) *error = cairo_status_to_string(status);
    return {};
  }
  SurfaceRef png = SurfaceRef::Adopt(decoded);
  if (cairo_image_surface_get_format(decoded) != CAIRO_FORMAT_ARGB32) {
    // One pixel format everywhere keeps tinting and masking simple.
    SurfaceRef argb = MakeSurface(png.Width(), png.Height());
    cairo_t* cr = cairo_create(argb.Get());
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The decoded surface may be let go only now, since the paint above read from it.
    png = argb;
  }
  return png;
}

// Makes the pixels but stores nothing; RasterAt assigns the id, counts the bytes and keeps the
// entry.
SurfaceRef ImageAsset::Rasterise(int w, int h) const {
  if (_kind == ImageKind::Placeholder) return CheckerSurface(w, h);
  SurfaceRef png;
  if (_kind == ImageKind::Png) {
    // Scale from the decoded picture; decode again if the budget dropped it.
    for (const Entry& e : _rasters) {
      if (e.raster.width == _width && e.raster.height == _height) png = e.raster.surface;
    }
    if (!png) {
      std::string error;
      png = DecodePng(&error);
      if (!png) {
        Log::Error("Could not load image " + _path + ": " + error);
        return CheckerSurface(w, h);
      }
    }
    // RasterAt has already searched for this size, so getting here means the natural-size raster
    // had been evicted and was just decoded again.
    if (w == _width && h == _height) return png;
  }
  SurfaceRef s = MakeSurface(w, h);
  cairo_t* cr = cairo_create(s.Get());
  // Each axis scales on its own: a 100×50 picture asked for at 200×200 is scaled by 2 and by 4.
  cairo_scale(cr, double(w) / _width, double(h) / _height);
  if (_kind == ImageKind::Png) {
    cairo_set_source_surface(cr, png.Get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Repeats the edge pixels outward, so filtering does not mix transparency into the picture's
    // borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
  } else {
    // Given in natural size, because the context's scale already maps it onto w×h.
    const RsvgRectangle viewport{0, 0, double(_width), double(_height)};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(_svg, cr, &viewport, &error)) {
      Log::Error("Could not render image " + _path + ": " + (error ? error->message : "unknown SVG error"));
      if (error) g_error_free(error);
    }
  }
  cairo_destroy(cr);
  return s;
}

Raster ImageAsset::RasterAt(int width, int height) {
  // Clamping before the search lets requests for 0 and 1 share one raster.
  const int w = std::clamp(width, 1, kMaxRasterSide);
  const int h = std::clamp(height, 1, kMaxRasterSide);
  ImageLedger& ledger = *_ledger;
  const std::uint64_t now = ++ledger.clock;
  for (Entry& e : _rasters) {
    if (e.raster.width == w && e.raster.height == h) {
      e.lastUse = now;
      return e.raster;
    }
  }
  Entry entry;
  entry.raster.surface = Rasterise(w, h);
  entry.raster.id = NextRasterId();
  entry.raster.width = w;
  entry.raster.height = h;
  entry.lastUse = now;
  ++ledger.stats.rasterisations;
  ledger.bytes += entry.raster.surface.Bytes();
  _rasters.push_back(entry);
  // The new entry carries `now` and eviction takes only older ones, so it survives even if it
  // exceeds the budget alone.
  if (ledger.bytes > ledger.budget && ledger.owner) ledger.owner->EvictToBudget(now);
  // Returned from the local entry, because eviction may have erased or moved elements of _rasters.
  return entry.raster;
}

// Gives the largest value when there are no rasters, so an empty asset is never chosen for
// eviction.
std::uint64_t ImageAsset::OldestUse() const {
  std::uint64_t oldest = std::numeric_limits<std::uint64_t>::max();
  for (const Entry& e : _rasters) oldest = std::min(oldest, e.lastUse);
  return oldest;
}

std::size_t ImageAsset::EvictOldest(std::uint64_t before) {
  auto it = std::min_element(_rasters.begin(), _rasters.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
  if (it == _rasters.end() || it->lastUse >= before) return 0;
  // Read before the erase, which invalidates the iterator.
  const std::size_t bytes = it->raster.surface.Bytes();
  _ledger->Remove(bytes);
  _rasters.erase(it);
  return bytes;
}

ImageCache::ImageCache() : _ledger(std::make_shared<ImageLedger>()) { _ledger->owner = this; }

// Tint entries do not return their own bytes, so that happens here; assets do it in their
// destructor.
ImageCache::~ImageCache() {
  _ledger->owner = nullptr;
  for (auto& [key, tint] : _tints) _ledger->Remove(tint.raster.surface.Bytes());
}

ImageCache& ImageCache::Shared() { return ProcessContext::Get().Images(); }

const ImageCache::Stats& ImageCache::GetStats() const { return _ledger->stats; }
void ImageCache::SetBudgetBytes(std::size_t bytes) { _ledger->budget = bytes; }
std::size_t ImageCache::BudgetBytes() const { return _ledger->budget; }
std::size_t ImageCache::RasterBytes() const { return _ledger->bytes; }

// Failed loads are stored as well, so a missing file is not tried or logged again until its asset
// is forgotten. A path that is not in normal form gets a second key to the same asset.
std::shared_ptr<ImageAsset> ImageCache::Load(const std::string& path) {
  auto it = _assets.find(path);
  if (it != _assets.end()) return it->second;
  // "a/./b.svg" and "a/b.svg" are one file: one parse.
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  if (normal != path) {
    if (auto n = _assets.find(normal); n != _assets.end()) {
      _assets.emplace(path, n->second);
      return n->second;
    }
  }
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<ImageAsset> asset(new ImageAsset(_ledger, normal));
  asset->Load();
  _assets.emplace(normal, asset);
  if (normal != path) _assets.emplace(path, asset);
  return asset;
}

// Load is never called on this asset, so it keeps the placeholder kind. It is not in _assets,
// which is why EvictToBudget looks at it separately.
std::shared_ptr<ImageAsset> ImageCache::Placeholder() {
  if (!_placeholder) _placeholder.reset(new ImageAsset(_ledger, "<placeholder>"));
  return _placeholder;
}

Raster ImageCache::Tinted(cairo_surface_t* source, std::uint64_t sourceId, const Color& tint) {
  const Rgba8 t = ToRgba8(tint);
  // Packs the tint as 0xRRGGBB, so bytes 255, 128, 0 give 0xFF8000. Alpha is left out: tints
  // differing only in alpha share a copy.
  const TintKey key{sourceId, (std::uint32_t(t.r) << 16) | (std::uint32_t(t.g) << 8) | t.b};
  const std::uint64_t now = ++_ledger->clock;
  auto it = _tints.find(key);
  if (it != _tints.end()) {
    it->second.lastUse = now;
    return it->second.raster;
  }
  // Pending Cairo drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(source);
  const int w = cairo_image_surface_get_width(source);
  const int h = cairo_image_surface_get_height(source);
  SurfaceRef copy = MakeSurface(w, h);
  const std::uint8_t* src = cairo_image_surface_get_data(source);
  std::uint8_t* dst = cairo_image_surface_get_data(copy.Get());
  const int srcStride = cairo_image_surface_get_stride(source);
  const int dstStride = cairo_image_surface_get_stride(copy.Get());
  // Premultiplied channels stay valid when scaled by factors ≤ 1.
  const std::uint32_t tr = t.r, tg = t.g, tb = t.b;
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + std::size_t(y) * srcStride);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dstStride);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = s[x];
      // Adding 127 rounds to nearest: channel 3 with tint 128 gives 384 + 127 = 511, and 511 / 255
      // = 2, where plain division gives 1. Tint 255 leaves a channel unchanged.
      const std::uint32_t r = (((p >> 16) & 0xFF) * tr + 127) / 255;
      const std::uint32_t g = (((p >> 8) & 0xFF) * tg + 127) / 255;
      const std::uint32_t b = ((p & 0xFF) * tb + 127) / 255;
      d[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(copy.Get());
  TintEntry entry;
  entry.raster.surface = copy;
  entry.raster.id = NextRasterId();
  entry.raster.width = w;
  entry.raster.height = h;
  entry.lastUse = now;
  ++_ledger->stats.tints;
  _ledger->bytes += copy.Bytes();
  auto [inserted, ok] = _tints.emplace(key, entry);
  (void)ok;
  Raster result = inserted->second.raster;
  if (_ledger->bytes > _ledger->budget) EvictToBudget(now);
  return result;
}

// Each pass drops one raster or tint, then searches again, because the drop may also have removed
// assets. The total can stay over budget when only entries from `now` are left.
void ImageCache::EvictToBudget(std::uint64_t now) {
  while (_ledger->bytes > _ledger->budget) {
    // Find the least recently used raster or tint anywhere in the cache.
    std::uint64_t oldest = now;
    ImageAsset* oldestAsset = nullptr;
    auto oldestTint = _tints.end();
    for (auto& [path, asset] : _assets) {
      const std::uint64_t use = asset->OldestUse();
      if (use < oldest) {
        oldest = use;
        oldestAsset = asset.get();
        oldestTint = _tints.end();
      }
    }
    if (_placeholder && _placeholder->OldestUse() < oldest) {
      oldest = _placeholder->OldestUse();
      oldestAsset = _placeholder.get();
    }
    // Choosing a tint clears the asset candidate, so at most one of the two is set when the search
    // ends.
    for (auto it = _tints.begin(); it != _tints.end(); ++it) {
      if (it->second.lastUse < oldest) {
        oldest = it->second.lastUse;
        oldestTint = it;
        oldestAsset = nullptr;
      }
    }
    if (oldestTint != _tints.end()) {
      _ledger->Remove(oldestTint->second.raster.surface.Bytes());
      _tints.erase(oldestTint);
    } else if (oldestAsset) {
      oldestAsset->EvictOldest(now);
      // This may destroy the asset just evicted from, so oldestAsset must not be used afterwards.
      if (oldestAsset->_rasters.empty()) DropUnheldAssets();
    } else {
      return;  // everything left was used just now
    }
  }
}

void ImageCache::DropUnheldAssets() {
  // A parsed picture nobody shows is read again if a sprite asks for it later.
  std::unordered_map<const ImageAsset*, long> keys;
  // One asset can sit under two paths, and each key holds a reference that is not a sprite's.
  for (const auto& [path, asset] : _assets) ++keys[asset.get()];
  for (auto it = _assets.begin(); it != _assets.end();) {
    const ImageAsset* asset = it->second.get();
    // With two keys and no other holder the count is 2 and the entry goes; a sprite makes it 3 and
    // it stays. Once the first key is erased the count is 1, so the second goes too.
    if (asset->_rasters.empty() && it->second.use_count() <= keys[asset]) {
      it = _assets.erase(it);
    } else {
      ++it;
    }
  }
}

void ImageCache::Clear() {
  // Only tints are subtracted by hand. Assets subtract theirs when destroyed, so one still held
  // elsewhere stays counted.
  for (auto& [key, tint] : _tints) _ledger->Remove(tint.raster.surface.Bytes());
  _tints.clear();
  _assets.clear();
  _placeholder.reset();
}

void ImageCache::Reset() {
  // Runs before the ledger is exchanged, so the dropped tints are subtracted from the ledger that
  // counted them.
  Clear();
  // Assets still held elsewhere keep the old ledger; the cache starts a new one.
  _ledger->owner = nullptr;
  _ledger = std::make_shared<ImageLedger>();
  _ledger->owner = this;
}

}  // namespace dm
