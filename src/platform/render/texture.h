// A CPU texture the game paints into pixel by pixel, with an uploaded copy that draws read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/pixel_format.h"
#include "platform/render/surface_ref.h"

namespace dm {

class Framebuffer;

// Pixel (0, 0) is the LOWER-left texel, y grows upwards, as in the game's screen space.
// Pixels are stored as 8-bit RGBA with straight alpha, so GetPixel returns the colour that
// was set, rounded to 8 bits per channel.
//
// Writes (SetPixel, SetPixels, Fill, ReadPixels) change only the CPU copy. Apply() uploads
// them: draws always show the pixels of the last Apply (a new texture starts applied and
// transparent). Only the region written since the last Apply is converted.
class Texture {
 public:
  // Sizes are clamped to 0…16384; a zero-sized texture draws nothing.
  Texture(int width, int height);
  // A PNG file's pixels, applied. A missing or broken file gives an 8×8 magenta and black
  // checker after one error line.
  static std::shared_ptr<Texture> LoadPng(const std::string& path);
  // The framebuffer's pixels, applied, at its size (clamped as above). The uploaded copy is taken
  // row for row, so a screen-sized copy costs a memcpy and one pass for the straight-alpha texels.
  static std::shared_ptr<Texture> CopyOf(const Framebuffer& source);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return _width; }
  int Height() const { return _height; }

  // Writes outside the texture are ignored.
  void SetPixel(int x, int y, const Color& color);
  // Transparent black outside the texture.
  Color GetPixel(int x, int y) const;
  // Writes a w×h block with its lower-left corner at (x, y). block holds w·h colours row by
  // row, starting with the bottom row. The part of the block outside the texture is skipped.
  void SetPixels(int x, int y, int w, int h, const Color* block);
  // All pixels, w·h colours bottom row first; ignored when the count does not match.
  void SetPixels(const std::vector<Color>& all);
  void Fill(const Color& color);
  // Copies a w×h region of the framebuffer whose lower-left corner is (srcX, srcY) in screen
  // coordinates (y up) to (destX, destY) here; parts outside either image are skipped.
  void ReadPixels(const Framebuffer& source, int srcX, int srcY, int w, int h, int destX, int destY);

  // Uploads everything written since the last Apply.
  void Apply();
  bool HasPendingChanges() const { return _dirty.Any() || _pendingFill; }

  // The uploaded copy (premultiplied ARGB32, top row first) and a number that changes on
  // every Apply that changed it; caches of derived images key on (Id(), Generation()).
  cairo_surface_t* Surface() const { return _surface.Get(); }
  std::uint64_t Id() const { return _id; }
  std::uint64_t Generation() const { return _generation; }

  // What the Applies after generation `since` changed, for derived images that follow a texture
  // without re-reading all of it. `fill`: the first of those Applies began with a Fill of every
  // texel in `fillColor` (later Fills fold into it); the texels written after that lie in
  // [x0, x1) x [y0, y1). `unknown`: `since` is too old to say, so everything may have changed.
  struct Changes {
    bool unknown = false;
    bool fill = false;
    Color fillColor;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool AnyWritten() const { return x1 > x0 && y1 > y0; }
  };
  Changes ChangesSince(std::uint64_t since) const;
  // The alpha byte of one texel as last written (0 outside the texture); cheaper than GetPixel.
  std::uint8_t AlphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    return _pixels[std::size_t(y) * std::size_t(_width) + std::size_t(x)].a;
  }

 private:
  struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, y-up texel coordinates
    bool Any() const { return x1 > x0 && y1 > y0; }
    void Add(int ax0, int ay0, int ax1, int ay1);
    void Clear() { *this = {}; }
  };

  void Upload(const Region& r);
  // Takes the framebuffer's pixels as written and applied; the sizes must match.
  void TakeAppliedCopy(const Framebuffer& source);

  // The last few Applies, newest last: enough for a follower that looks once a frame.
  struct AppliedChange {
    std::uint64_t generation = 0;
    bool fill = false;
    Rgba8 fillColor;
    Region region;
  };
  static constexpr std::size_t kHistory = 16;
  std::vector<AppliedChange> _history;
  // Counts an Apply that made `change` (its generation is the next one).
  void RecordApplied(const AppliedChange& change);

  int _width = 0;
  int _height = 0;
  std::vector<Rgba8> _pixels;  // bottom row first
  SurfaceRef _surface;
  Region _dirty;
  bool _pendingFill = false;   // a Fill happened since the last Apply: cheap full upload
  Rgba8 _fillColor;
  std::uint64_t _id = 0;
  std::uint64_t _generation = 0;
};

}  // namespace dm
