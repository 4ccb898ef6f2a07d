// What stays the same from frame to frame: one frame's dry run (its record and, per graphic in
// drawing order, where its entry ends and what it reaches), and a layer of pixels that holds every
// graphic of a frame except the moving ones. A later frame whose kept graphics record the same, and
// whose moving graphics cover none of the kept ones drawn after them, is that layer with the moving
// graphics drawn over it: where a moving graphic draws, no kept graphic drawn later does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/draw_record.h"
#include "platform/render/framebuffer.h"

namespace dm {

struct FrameRecord {
  DrawRecord record;
  std::size_t header = 0;             // bytes before the first graphic's entry
  std::vector<std::size_t> ends;      // where graphic i's entry ends
  std::vector<DrawRecord::Reach> reach;

  std::size_t Count() const { return ends.size(); }
  std::size_t EntryBegin(std::size_t i) const { return i == 0 ? header : ends[i - 1]; }
  void Clear();
  void Swap(FrameRecord& other);
  void CopyFrom(const FrameRecord& other);
  bool SameHeader(const FrameRecord& other) const;
  // Graphic i records the same here and in `other`, and nothing it draws changes behind the record.
  bool SameGraphic(std::size_t i, const FrameRecord& other) const;
};

// Graphics of `now` that differ from `before` (or that always change); empty when the two frames
// cannot be compared (another size, clear colour or number of graphics).
std::vector<bool> ChangedGraphics(const FrameRecord& now, const FrameRecord& before);
// Graphics changed in either of two successive ChangedGraphics results; `now` alone when the two
// cannot be compared.
std::vector<bool> MovedInEither(const std::vector<bool>& now, const std::vector<bool>& before);
// Whether the graphics not in `moving` can be drawn first, as one layer: no moving graphic reaches a
// kept graphic drawn after it, and something is kept.
bool CanKeepUnder(const FrameRecord& frame, const std::vector<bool>& moving);
// `moving` and every graphic drawn after one of the set that it overlaps, in drawing order: the
// smallest set to draw over a layer of the rest that CanKeepUnder accepts.
std::vector<bool> WithGraphicsDrawnOver(const FrameRecord& frame, const std::vector<bool>& moving);

class CachedLayer {
 public:
  bool Empty() const { return !_pixels || _moving.empty(); }
  std::size_t MemoryBytes() const { return _pixels ? _pixels->SizeBytes() : 0; }
  const std::vector<bool>& Moving() const { return _moving; }
  std::size_t KeptCount() const;

  // The pixels to draw the kept graphics of `frame` into (cleared by the caller), at its size.
  Framebuffer& Prepare(int width, int height);
  // After the kept graphics were drawn into Prepare's pixels: they stand for `frame` without `moving`.
  void Keep(const FrameRecord& frame, std::vector<bool> moving);
  // Whether the layer holds `frame`'s kept graphics and the moving ones can be drawn over it.
  bool Fits(const FrameRecord& frame, const Framebuffer& target) const;
  void RestoreInto(Framebuffer& target) const;
  // Copies only the given device rectangles (top row first): enough when `target` held this layer
  // with the last frame's moving graphics drawn over it, within these rectangles.
  void RestoreInto(Framebuffer& target, const std::vector<Rect>& regions) const;
  // Changes whenever Keep gives the layer new pixels.
  std::uint64_t Generation() const { return _generation; }
  void Drop();

 private:
  std::unique_ptr<Framebuffer> _pixels;
  FrameRecord _frame;
  std::vector<bool> _moving;
  std::uint64_t _generation = 0;
};

}  // namespace dm
