// A one-channel coverage image in device pixels: the soft masks through which one picture shows over
// another (the rubbed-out part of an eraser stage).
#pragma once

#include <cstdint>
#include <span>

#include "platform/render/surface_ref.h"

namespace dm {

// A box of device pixels, top row first (the framebuffer's addressing), half-open.
struct DeviceBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool IsEmpty() const { return w <= 0 || h <= 0; }
};

class AlphaMask {
 public:
  AlphaMask() = default;
  AlphaMask(const AlphaMask&) = delete;
  AlphaMask& operator=(const AlphaMask&) = delete;

  // Sizes are clamped to 0…8192. A new size starts all clear; the same size keeps the pixels.
  void Resize(int width, int height);
  int Width() const { return _width; }
  int Height() const { return _height; }

  // Every pixel to `value`.
  void Fill(std::uint8_t value);
  void Clear() { Fill(0); }
  // Raises each pixel under `brush` (size x size coverage bytes, top row first), placed with its
  // top-left pixel at (x, y), to the brush's value where that is higher. Parts outside are skipped.
  void StampMax(std::span<const std::uint8_t> brush, int size, int x, int y);
  // 0 outside the mask.
  std::uint8_t At(int x, int y) const;

  cairo_surface_t* Surface() const { return _surface.Get(); }

 private:
  SurfaceRef _surface;
  int _width = 0;
  int _height = 0;
  int _stride = 0;
};

}  // namespace dm
