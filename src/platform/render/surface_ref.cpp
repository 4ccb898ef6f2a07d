// Reference counting over cairo_surface_reference / cairo_surface_destroy.
#include "platform/render/surface_ref.h"

#include <cairo.h>

namespace dm {

// Keeps one Cairo reference per non-null handle: Share and copying add one, Adopt takes over the
// caller's, and the destructor drops it. Null handles skip Cairo and measure 0.
SurfaceRef SurfaceRef::Adopt(cairo_surface_t* surface) { return SurfaceRef(surface); }

SurfaceRef SurfaceRef::Share(cairo_surface_t* surface) {
  return SurfaceRef(surface ? cairo_surface_reference(surface) : nullptr);
}

SurfaceRef::SurfaceRef(const SurfaceRef& o)
    : _surface(o._surface ? cairo_surface_reference(o._surface) : nullptr) {}

SurfaceRef::~SurfaceRef() {
  if (_surface) cairo_surface_destroy(_surface);
}

int SurfaceRef::Width() const { return _surface ? cairo_image_surface_get_width(_surface) : 0; }
int SurfaceRef::Height() const { return _surface ? cairo_image_surface_get_height(_surface) : 0; }

// Uses the stride, which includes row padding: 50 rows with a stride of 400 count as 20,000 bytes.
std::size_t SurfaceRef::Bytes() const {
  return _surface ? std::size_t(cairo_image_surface_get_stride(_surface)) *
                        std::size_t(cairo_image_surface_get_height(_surface))
                  : 0;
}

}  // namespace dm
