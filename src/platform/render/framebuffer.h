// The frame's pixels: one premultiplied ARGB32 Cairo image surface that every canvas draws into.
#pragma once

#include <cstdint>
#include <string>

#include "platform/render/geometry.h"
#include "platform/render/surface_ref.h"

namespace dm {

class Framebuffer {
 public:
  // Sizes below 1 become 1, so a framebuffer always has a pixel to draw into.
  Framebuffer(int width, int height);
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  int Width() const { return _width; }
  int Height() const { return _height; }
  // Bytes per row; rows run from the TOP of the image down.
  int Stride() const { return _stride; }
  // Native-endian 0xAARRGGBB words, premultiplied. Row 0 is the top row.
  std::uint8_t* Data();
  const std::uint8_t* Data() const;
  std::size_t SizeBytes() const { return std::size_t(_stride) * std::size_t(_height); }

  // Reallocates (contents become transparent) when the size changes; no-op otherwise.
  void Resize(int width, int height);
  void Clear(const Color& color);

  // Straight-alpha colour of one pixel. y counts rows from the TOP (0 = top row), unlike the
  // game's screen coordinates; ReadPixelScreen takes the y-up form. Outside → transparent.
  Color ReadPixel(int x, int yFromTop) const;
  Color ReadPixelScreen(int x, int yFromBottom) const { return ReadPixel(x, _height - 1 - yFromBottom); }
  // The raw premultiplied word, same addressing as ReadPixel.
  std::uint32_t ReadArgb(int x, int yFromTop) const;

  // Writes a PNG; logs an error line and returns false when the file cannot be written.
  bool SavePng(const std::string& path) const;

  cairo_surface_t* Surface() const { return _surface.Get(); }
  // Call after writing Data() directly so Cairo drops any cached view of the pixels.
  void MarkDirty();

 private:
  void Allocate(int width, int height);

  SurfaceRef _surface;
  int _width = 0;
  int _height = 0;
  int _stride = 0;
};

}  // namespace dm
