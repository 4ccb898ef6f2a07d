// Screen capture through Texture::ReadPixels.
#include "platform/render/screen_capture.h"

namespace dm {

std::shared_ptr<Texture> ScreenCapture::Capture(const Framebuffer& framebuffer) {
  auto texture = std::make_shared<Texture>(framebuffer.Width(), framebuffer.Height());
  texture->ReadPixels(framebuffer, 0, 0, framebuffer.Width(), framebuffer.Height(), 0, 0);
  texture->Apply();
  return texture;
}

}  // namespace dm
