// Capturing and restoring the unchanging start of a frame.
#include "platform/render/cached_layer.h"

#include <cstring>

namespace dm {

bool CachedLayer::Fits(const DrawRecord& frame, const Framebuffer& target) const {
  if (_pixels.empty()) return false;
  if (target.Width() != _width || target.Height() != _height || target.Stride() != _stride) return false;
  return frame.StartsWith(_record, _record.Size());
}

void CachedLayer::Capture(const Framebuffer& source, const DrawRecord& frame, std::size_t length) {
  _width = source.Width();
  _height = source.Height();
  _stride = source.Stride();
  _pixels.resize(source.SizeBytes());
  std::memcpy(_pixels.data(), source.Data(), _pixels.size());
  _record.CopyFrom(frame, length);
}

void CachedLayer::RestoreInto(Framebuffer& target) const {
  if (target.SizeBytes() != _pixels.size()) return;
  std::memcpy(target.Data(), _pixels.data(), _pixels.size());
  target.MarkDirty();
}

void CachedLayer::Drop() {
  std::vector<std::uint8_t>().swap(_pixels);
  _record.Clear();
  _width = _height = _stride = 0;
}

}  // namespace dm
