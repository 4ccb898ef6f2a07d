// Copies the finished frame into a texture, e.g. for the page a page turn curls over.
#pragma once

#include <memory>

#include "platform/render/framebuffer.h"
#include "platform/render/texture.h"

namespace dm {

class ScreenCapture {
 public:
  // A new texture of the framebuffer's size holding its pixels, already applied. Texel (0, 0)
  // is the lower-left screen pixel. Take it after the frame has been drawn (end of frame).
  static std::shared_ptr<Texture> Capture(const Framebuffer& framebuffer);
};

}  // namespace dm
