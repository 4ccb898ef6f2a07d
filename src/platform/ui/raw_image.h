// A raw image: a CPU texture or a render texture (a Framebuffer drawn off screen, e.g. by a video
// player), showing the part of it selected by the UV rectangle (0–1, lower-left origin; outside
// 0–1 it repeats, so scrolling uv.x moves a tiling stripe).
#pragma once

#include <memory>

#include "platform/render/framebuffer.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace dm {

using RenderTexture = Framebuffer;

class RawImage : public Graphic {
 public:
  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  void SetTexture(std::shared_ptr<Texture> texture) {
    _texture = std::move(texture);
    _renderTexture.reset();
  }
  const std::shared_ptr<RenderTexture>& GetRenderTexture() const { return _renderTexture; }
  void SetRenderTexture(std::shared_ptr<RenderTexture> target) {
    _renderTexture = std::move(target);
    _texture.reset();
  }

  Rect uvRect{0, 0, 1, 1};

  void Draw(RenderContext& rc, const Rect& rect) override;

 private:
  std::shared_ptr<Texture> _texture;
  std::shared_ptr<RenderTexture> _renderTexture;
};

}  // namespace dm
