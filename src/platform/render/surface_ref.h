// A reference-counted handle to a Cairo image surface, so caches and draw calls can share rasters.
#pragma once

#include <cstddef>
#include <utility>

typedef struct _cairo_surface cairo_surface_t;

namespace dm {

class SurfaceRef {
 public:
  SurfaceRef() = default;
  // Takes over one reference (as returned by cairo_image_surface_create).
  static SurfaceRef Adopt(cairo_surface_t* surface);
  // Adds a reference of its own.
  static SurfaceRef Share(cairo_surface_t* surface);
  SurfaceRef(const SurfaceRef& o);
  SurfaceRef(SurfaceRef&& o) noexcept : _surface(std::exchange(o._surface, nullptr)) {}
  SurfaceRef& operator=(SurfaceRef o) noexcept {
    std::swap(_surface, o._surface);
    return *this;
  }
  ~SurfaceRef();

  cairo_surface_t* Get() const { return _surface; }
  explicit operator bool() const { return _surface != nullptr; }
  int Width() const;
  int Height() const;
  std::size_t Bytes() const;

 private:
  explicit SurfaceRef(cairo_surface_t* s) : _surface(s) {}
  cairo_surface_t* _surface = nullptr;
};

}  // namespace dm
