// The pixels a frame had after its unchanging first drawing calls, with the record of those calls:
// a later frame whose record starts the same way copies them in instead of drawing the calls again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/draw_record.h"
#include "platform/render/framebuffer.h"

namespace dm {

class CachedLayer {
 public:
  bool Empty() const { return _pixels.empty(); }
  // Bytes of record the layer's pixels stand for (0 when empty).
  std::size_t Length() const { return _pixels.empty() ? 0 : _record.Size(); }
  std::size_t MemoryBytes() const { return _pixels.capacity(); }

  // Whether the layer can stand in for the first Length() bytes of `frame`, drawn into `target`.
  bool Fits(const DrawRecord& frame, const Framebuffer& target) const;
  // Keeps a copy of `source` (flushed) as the pixels of the first `length` bytes of `frame`.
  void Capture(const Framebuffer& source, const DrawRecord& frame, std::size_t length);
  // Copies the pixels into `target`, which must have the captured size (Fits says so).
  void RestoreInto(Framebuffer& target) const;
  // Forgets the pixels and gives their memory back.
  void Drop();

 private:
  std::vector<std::uint8_t> _pixels;
  DrawRecord _record;
  int _width = 0;
  int _height = 0;
  int _stride = 0;
};

}  // namespace dm
