// Text styles and the cache of Pango layouts, keyed by text, style and wrap width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/geometry.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace dm {

// Where a text block sits inside its rectangle (horizontal alignment of each line, vertical
// placement of the whole block).
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
HorizontalAlign HorizontalOf(TextAnchor anchor);
VerticalAlign VerticalOf(TextAnchor anchor);

struct TextStyle {
  // Japanese text falls back to "IPAexGothic" (appended unless the family already lists fonts).
  std::string family = "DejaVu Sans";
  float size = 32.0f;            // em size in local units (pixels before any transform scale)
  Color color = Color::Black();
  bool bold = false;
  bool wrap = true;              // wrap lines at the rectangle's width, between words
  float minSize = 0.0f;          // > 0: shrink towards this size until the text fits its rectangle
  float lineSpacing = 1.0f;      // factor on the font's natural line height
};

// One laid-out text. Pointers stay valid until the next Get on the same cache.
struct TextLayout {
  PangoLayout* layout = nullptr;
  float width = 0.0f;   // logical size of the block in local units
  float height = 0.0f;
  float size = 0.0f;    // font size it was laid out at
};

// Layouts are made once per (text, family, size, bold, line spacing, alignment, wrap width)
// and reused every frame, so drawing a label does no shaping. Main thread only.
class TextLayoutCache {
 public:
  TextLayoutCache();
  ~TextLayoutCache();
  TextLayoutCache(const TextLayoutCache&) = delete;
  TextLayoutCache& operator=(const TextLayoutCache&) = delete;

  // The process's cache, kept by the ProcessContext.
  static TextLayoutCache& Shared();

  // wrapWidth ≤ 0 means one line per paragraph. size overrides style.size when > 0.
  const TextLayout& Get(const TextStyle& style, std::string_view text, float wrapWidth,
                        HorizontalAlign align, float size = 0.0f);
  // Logical size of the laid-out text; maxWidth > 0 wraps there when style.wrap.
  Vector2 Measure(const TextStyle& style, std::string_view text, float maxWidth = 0.0f,
               HorizontalAlign align = HorizontalAlign::Left);
  // The largest size in [minSize, size] (1-pixel steps) at which the text fits w×h; remembered.
  float FittedSize(const TextStyle& style, std::string_view text, float w, float h, HorizontalAlign align);

  int LayoutsCreated() const { return _created; }
  std::size_t Count() const { return _entries.size(); }
  // Entries beyond this are dropped, least recently used first.
  void SetCapacity(std::size_t capacity) { _capacity = capacity; }
  std::size_t Capacity() const { return _capacity; }
  void Clear();
  // Clear, and counts and capacity back to those of a new cache.
  void Reset();

 private:
  static constexpr std::size_t kDefaultCapacity = 2048;

  struct Key {
    std::string text;
    std::string family;
    float size;
    float lineSpacing;
    int wrapWidth;  // Pango units, -1 for none
    HorizontalAlign align;
    bool bold;
  };
  struct KeyView {
    std::string_view text;
    std::string_view family;
    float size;
    float lineSpacing;
    int wrapWidth;
    HorizontalAlign align;
    bool bold;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const;
    std::size_t operator()(const Key& k) const;
  };
  struct Equal {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.text, k.family, k.size, k.lineSpacing, k.wrapWidth, k.align, k.bold}; }
    static bool Same(const KeyView& a, const KeyView& b);
    bool operator()(const Key& a, const Key& b) const { return Same(View(a), View(b)); }
    bool operator()(const KeyView& a, const Key& b) const { return Same(a, View(b)); }
    bool operator()(const Key& a, const KeyView& b) const { return Same(View(a), b); }
  };
  struct Entry {
    TextLayout result;
    std::uint64_t lastUse = 0;
    // Best-fit memo for this key at its full size.
    float fitW = -1.0f, fitH = -1.0f, fitSize = 0.0f;
  };

  Entry& Lookup(const TextStyle& style, std::string_view text, float wrapWidth, HorizontalAlign align, float size);
  void Evict();

  PangoContext* _context = nullptr;
  std::unordered_map<Key, Entry, Hash, Equal> _entries;
  std::size_t _capacity = kDefaultCapacity;
  std::uint64_t _clock = 0;
  int _created = 0;
};

}  // namespace dm
