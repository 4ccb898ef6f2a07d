// Framebuffer allocation, clearing, pixel reads and PNG output.
#include "platform/render/framebuffer.h"

#include <cairo.h>

#include <algorithm>

#include "platform/log.h"
#include "platform/render/pixel_format.h"

namespace dm {

// Owns one ARGB32 surface together with its clamped size and row stride, which Allocate sets as a
// group for construction and for a real change of size. A colour read goes through the raw word to
// Data, which flushes pending Cairo drawing before handing out the pixels. Code that writes
// through Data has to call MarkDirty before Cairo uses the surface again.
Framebuffer::Framebuffer(int width, int height) { Allocate(width, height); }

void Framebuffer::Allocate(int width, int height) {
  _width = std::clamp(width, 1, 16384);
  _height = std::clamp(height, 1, 16384);
  _surface = SurfaceRef::Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height));
  _stride = cairo_image_surface_get_stride(_surface.Get());
}

std::uint8_t* Framebuffer::Data() {
  cairo_surface_flush(_surface.Get());
  return cairo_image_surface_get_data(_surface.Get());
}

const std::uint8_t* Framebuffer::Data() const {
  cairo_surface_flush(_surface.Get());
  return cairo_image_surface_get_data(_surface.Get());
}

void Framebuffer::Resize(int width, int height) {
  // The request is clamped before comparing, so asking for width 0 on a framebuffer 1 pixel wide
  // counts as unchanged and keeps the contents.
  if (std::clamp(width, 1, 16384) == _width && std::clamp(height, 1, 16384) == _height) return;
  Allocate(width, height);
}

void Framebuffer::Clear(const Color& color) {
  cairo_t* cr = cairo_create(_surface.Get());
  // SOURCE replaces the old pixels, alpha included; the default OVER would blend a translucent
  // colour onto them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_paint(cr);
  cairo_destroy(cr);
}

std::uint32_t Framebuffer::ReadArgb(int x, int yFromTop) const {
  if (x < 0 || yFromTop < 0 || x >= _width || yFromTop >= _height) return 0;
  const std::uint8_t* row = Data() + std::size_t(yFromTop) * std::size_t(_stride);
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

Color Framebuffer::ReadPixel(int x, int yFromTop) const {
  return UnpremultipliedColor(ReadArgb(x, yFromTop));
}

bool Framebuffer::SavePng(const std::string& path) const {
  const cairo_status_t status = cairo_surface_write_to_png(_surface.Get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    Log::Error("Could not write screenshot " + path + ": " + cairo_status_to_string(status));
    return false;
  }
  return true;
}

void Framebuffer::MarkDirty() { cairo_surface_mark_dirty(_surface.Get()); }

}  // namespace dm
