// Comparing dry runs graphic by graphic, and keeping, checking and restoring the layer.
#include "platform/render/cached_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dm {

// Compares the dry runs of two frames graphic by graphic, works out which graphics have to be
// drawn again, and keeps the pixels of the others for reuse. The flag vectors passed between the
// functions are indexed by drawing order and must match the frame's graphic count. A layer is
// filled in two steps, Prepare and then Keep; Fits is the full test before reuse, as RestoreInto
// compares only buffer dimensions.
void FrameRecord::Clear() {
  record.Clear();
  header = 0;
  ends.clear();
  reach.clear();
}

void FrameRecord::Swap(FrameRecord& other) {
  std::swap(record, other.record);
  std::swap(header, other.header);
  ends.swap(other.ends);
  reach.swap(other.reach);
}

void FrameRecord::CopyFrom(const FrameRecord& other) {
  record = other.record;
  header = other.header;
  ends = other.ends;
  reach = other.reach;
}

bool FrameRecord::SameHeader(const FrameRecord& other) const {
  return DrawRecord::SameBytes(record, 0, header, other.record, 0, other.header);
}

bool FrameRecord::SameGraphic(std::size_t i, const FrameRecord& other) const {
  // A graphic marked as changing in either frame never counts as the same, even with identical
  // bytes.
  if (i >= Count() || i >= other.Count() || reach[i].changing || other.reach[i].changing) return false;
  return DrawRecord::SameBytes(record, EntryBegin(i), ends[i], other.record, other.EntryBegin(i), other.ends[i]);
}

std::vector<bool> ChangedGraphics(const FrameRecord& now, const FrameRecord& before) {
  // An empty result also comes from two matching frames without graphics, so it differs from a
  // full-length vector of false.
  if (now.Count() != before.Count() || !now.SameHeader(before)) return {};
  std::vector<bool> changed(now.Count());
  for (std::size_t i = 0; i < now.Count(); ++i) changed[i] = !now.SameGraphic(i, before);
  return changed;
}

std::vector<bool> MovedInEither(const std::vector<bool>& now, const std::vector<bool>& before) {
  if (now.size() != before.size()) return now;
  std::vector<bool> either(now.size());
  for (std::size_t i = 0; i < now.size(); ++i) either[i] = now[i] || before[i];
  return either;
}

bool CanKeepUnder(const FrameRecord& frame, const std::vector<bool>& moving) {
  if (moving.size() != frame.Count()) return false;
  bool kept = false;
  for (std::size_t m = 0; m < moving.size(); ++m) {
    if (!moving[m]) {
      kept = true;
      continue;
    }
    // Only kept graphics drawn later matter, because the layer goes down first and moving graphics
    // land on top of it. With A, B, C in order and B moving, B may overlap A, but overlapping C
    // would wrongly cover it.
    for (std::size_t s = m + 1; s < moving.size(); ++s) {
      if (!moving[s] && frame.reach[m].Overlaps(frame.reach[s])) return false;
    }
  }
  return kept;
}

std::vector<bool> WithGraphicsDrawnOver(const FrameRecord& frame, const std::vector<bool>& moving) {
  if (moving.size() != frame.Count()) return moving;
  std::vector<bool> redrawn = moving;
  std::vector<std::size_t> drawnSoFar;  // graphics of the set met so far
  for (std::size_t i = 0; i < redrawn.size(); ++i) {
    if (!redrawn[i]) {
      // Graphics added here join drawnSoFar, so one pass catches chains: if 0 moves and overlaps
      // 1, and 1 overlaps 2, all three are redrawn even when 0 and 2 are apart.
      redrawn[i] = std::any_of(drawnSoFar.begin(), drawnSoFar.end(),
                               [&](std::size_t m) { return frame.reach[m].Overlaps(frame.reach[i]); });
    }
    if (redrawn[i]) drawnSoFar.push_back(i);
  }
  return redrawn;
}

std::size_t CachedLayer::KeptCount() const {
  std::size_t kept = 0;
  for (bool m : _moving) kept += m ? 0 : 1;
  return kept;
}

Framebuffer& CachedLayer::Prepare(int width, int height) {
  _moving.clear();  // not valid until Keep
  if (!_pixels) {
    _pixels = std::make_unique<Framebuffer>(width, height);
  } else {
    _pixels->Resize(width, height);
  }
  return *_pixels;
}

void CachedLayer::Keep(const FrameRecord& frame, std::vector<bool> moving) {
  _frame.CopyFrom(frame);
  _moving = std::move(moving);
  ++_generation;
}

bool CachedLayer::Fits(const FrameRecord& frame, const Framebuffer& target) const {
  // Empty is tested first because it guards the use of _pixels behind it.
  if (Empty() || _pixels->Width() != target.Width() || _pixels->Height() != target.Height()) return false;
  if (frame.Count() != _frame.Count() || !frame.SameHeader(_frame)) return false;
  for (std::size_t i = 0; i < frame.Count(); ++i) {
    if (!_moving[i] && !frame.SameGraphic(i, _frame)) return false;
  }
  // Checked again with the new frame's reaches, since a moving graphic may now have come under a
  // kept one that it did not touch when the layer was made.
  return CanKeepUnder(frame, _moving);
}

void CachedLayer::RestoreInto(Framebuffer& target) const {
  if (!_pixels || target.SizeBytes() != _pixels->SizeBytes()) return;
  std::memcpy(target.Data(), _pixels->Data(), target.SizeBytes());
  target.MarkDirty();
}

void CachedLayer::RestoreInto(Framebuffer& target, const std::vector<Rect>& regions) const {
  // Equal strides are needed because one byte offset serves both buffers below.
  if (!_pixels || target.SizeBytes() != _pixels->SizeBytes() || target.Stride() != _pixels->Stride()) return;
  const std::uint8_t* from = _pixels->Data();
  std::uint8_t* to = target.Data();
  const int stride = target.Stride();
  for (const Rect& r : regions) {
    // Rounds outward so that partly covered edge pixels are restored: x from 10.3 to 12.1 copies
    // columns 10, 11 and 12.
    const int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
    const int x1 = std::min(target.Width(), int(std::ceil(r.XMax()))), y1 = std::min(target.Height(), int(std::ceil(r.YMax())));
    if (x1 <= x0 || y1 <= y0) continue;
    for (int y = y0; y < y1; ++y) {
      const std::size_t at = std::size_t(y) * std::size_t(stride) + std::size_t(x0) * 4;
      std::memcpy(to + at, from + at, std::size_t(x1 - x0) * 4);
    }
  }
  target.MarkDirty();
}

// The generation is left alone, so the next Keep still yields a number not used before.
void CachedLayer::Drop() {
  _pixels.reset();
  _frame.Clear();
  _moving.clear();
}

}  // namespace dm
