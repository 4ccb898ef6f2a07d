// Screen capture: a texture copy of the framebuffer.
#include "platform/render/screen_capture.h"

namespace dm {

std::shared_ptr<Texture> ScreenCapture::Capture(const Framebuffer& framebuffer) {
  return Texture::CopyOf(framebuffer);
}

}  // namespace dm
