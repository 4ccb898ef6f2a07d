// Loads SVG and PNG pictures once per file and keeps their rasters, one per pixel size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/surface_ref.h"

typedef struct _RsvgHandle RsvgHandle;

namespace dm {

class ImageCache;
struct ImageLedger;

// A rasterised picture at one exact pixel size. Id is unique for the life of the process,
// so caches of derived images (tinted copies) can key on it.
struct Raster {
  SurfaceRef surface;
  std::uint64_t id = 0;
  int width = 0;
  int height = 0;
};

enum class ImageKind { Svg, Png, Placeholder };

// One picture file. SVG is parsed once when loaded and the handle kept; PNG is decoded once
// (its decoded pixels are the raster of its natural size, so the memory budget may drop them
// and a later draw decodes again). A file that is missing or broken becomes a placeholder (a
// magenta and black checker) after one error line.
class ImageAsset {
 public:
  ~ImageAsset();
  ImageAsset(const ImageAsset&) = delete;
  ImageAsset& operator=(const ImageAsset&) = delete;

  const std::string& Path() const { return _path; }
  ImageKind Kind() const { return _kind; }
  bool IsPlaceholder() const { return _kind == ImageKind::Placeholder; }
  // Natural size in pixels (the SVG's width and height, the PNG's size; 64×64 for a placeholder).
  int Width() const { return _width; }
  int Height() const { return _height; }

  // The picture stretched to exactly width×height pixels (each clamped to 1…8192), made on
  // first request and kept until evicted by the cache's memory budget. Returned by value:
  // the surface stays valid for as long as the caller holds it, even if evicted meanwhile.
  Raster RasterAt(int width, int height);

 private:
  friend class ImageCache;
  struct Entry {
    Raster raster;
    std::uint64_t lastUse = 0;
  };

  ImageAsset(std::shared_ptr<ImageLedger> ledger, std::string path);
  void Load();
  SurfaceRef Rasterise(int width, int height) const;
  SurfaceRef DecodePng(std::string* error) const;
  // Drops the least recently used raster older than `before`; returns its size or 0.
  std::size_t EvictOldest(std::uint64_t before);
  std::uint64_t OldestUse() const;

  std::shared_ptr<ImageLedger> _ledger;  // outlives the cache if sprites outlive it
  std::string _path;
  ImageKind _kind = ImageKind::Placeholder;
  int _width = 64;
  int _height = 64;
  RsvgHandle* _svg = nullptr;
  std::vector<Entry> _rasters;  // few per asset; a linear scan beats hashing here
};

// Process-wide picture cache: file → asset, asset → rasters by size. Main thread only.
class ImageCache {
 public:
  struct Stats {
    int svgParses = 0;       // SVG documents parsed
    int pngDecodes = 0;      // PNG files decoded
    int rasterisations = 0;  // rasters made (any kind, any size)
    int tints = 0;           // tinted copies made
    int failures = 0;        // files that became placeholders
  };

  static constexpr std::size_t kDefaultBudgetBytes = std::size_t(40) << 20;

  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The process's cache, kept by the ProcessContext.
  static ImageCache& Shared();

  // The asset for a file, loaded on first use. Never null: failures give a placeholder.
  // Files ending in .svg are read as SVG, everything else as PNG.
  std::shared_ptr<ImageAsset> Load(const std::string& path);
  // Solid-looking placeholder picture, the one failed loads use.
  std::shared_ptr<ImageAsset> Placeholder();

  // A copy of the surface with every pixel multiplied by the tint's r, g and b (alpha is
  // applied by the draw). Cached per (source id, 8-bit tint); the id must change whenever the
  // source's pixels do (raster ids never repeat; textures pass a hash of id and generation).
  Raster Tinted(cairo_surface_t* source, std::uint64_t sourceId, const Color& tint);

  const Stats& GetStats() const;
  // Raster memory kept before the least recently used rasters are dropped.
  void SetBudgetBytes(std::size_t bytes);
  std::size_t BudgetBytes() const;
  std::size_t RasterBytes() const;
  // Forgets every asset and raster (assets still held by sprites keep working on their own).
  void Clear();
  // Clear, and counts, memory and budget back to those of a new cache.
  void Reset();

 private:
  friend class ImageAsset;
  struct TintKey {
    std::uint64_t source;
    std::uint32_t rgb;
    bool operator==(const TintKey&) const = default;
  };
  struct TintKeyHash {
    std::size_t operator()(const TintKey& k) const { return std::hash<std::uint64_t>()(k.source * 0x9E3779B97F4A7C15ull ^ k.rgb); }
  };
  struct TintEntry {
    Raster raster;
    std::uint64_t lastUse = 0;
  };

  // Drops least recently used rasters (never ones touched at `now`) until within budget.
  void EvictToBudget(std::uint64_t now);
  // Forgets assets with no raster left that no sprite holds, with their parsed documents.
  void DropUnheldAssets();

  std::shared_ptr<ImageLedger> _ledger;
  std::unordered_map<std::string, std::shared_ptr<ImageAsset>> _assets;
  std::unordered_map<TintKey, TintEntry, TintKeyHash> _tints;
  std::shared_ptr<ImageAsset> _placeholder;
};

}  // namespace dm
