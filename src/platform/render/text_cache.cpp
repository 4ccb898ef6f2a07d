// Pango layout creation and caching for the renderer's text.
#include "platform/render/text_cache.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/process_context.h"

namespace dm {

namespace {

// Turns styled text into Pango layouts and keeps them, so a repeated text needs only a hash
// lookup. Get, Measure and FittedSize go through Lookup, which normalises its arguments into a
// key, finds or builds the entry and stamps it from a running clock. When an insertion passes the
// capacity, Evict uses those stamps to free older entries. The map holds raw layout pointers with
// one reference each, so code that erases an entry must unref its layout first.
constexpr const char* kJapaneseFallback = "IPAexGothic";

std::size_t Mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)); }

// Copying the bits keeps 20.25 and 20.5 distinct, where a cast to an integer would make both 20.
// Lookup passes only positive spacings and sizes of at least 1, so 0.0 and -0.0, equal but with
// different bits, cannot split a key.
std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

PangoAlignment ToPango(HorizontalAlign a) {
  switch (a) {
    case HorizontalAlign::Left: return PANGO_ALIGN_LEFT;
    case HorizontalAlign::Center: return PANGO_ALIGN_CENTER;
    case HorizontalAlign::Right: return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

HorizontalAlign HorizontalOf(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft:
      return HorizontalAlign::Left;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight:
      return HorizontalAlign::Right;
    default:
      return HorizontalAlign::Center;
  }
}

VerticalAlign VerticalOf(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight:
      return VerticalAlign::Top;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight:
      return VerticalAlign::Bottom;
    default:
      return VerticalAlign::Middle;
  }
}

std::size_t TextLayoutCache::Hash::operator()(const KeyView& k) const {
  std::size_t h = std::hash<std::string_view>()(k.text);
  h = Mix(h, std::hash<std::string_view>()(k.family));
  h = Mix(h, FloatBits(k.size));
  h = Mix(h, FloatBits(k.lineSpacing));
  h = Mix(h, std::size_t(k.wrapWidth));
  // Packs both fields into one number without overlap: centred bold is 1 * 2 + 1 = 3.
  h = Mix(h, std::size_t(k.align) * 2 + (k.bold ? 1 : 0));
  return h;
}

// A stored Key and a KeyView with equal fields must hash alike, or find with a view would miss
// existing entries.
std::size_t TextLayoutCache::Hash::operator()(const Key& k) const { return (*this)(Equal::View(k)); }

// A new key field must be compared here, or texts differing only in it would share a layout.
// Colour is left out because the layout carries none, so one entry serves every colour.
bool TextLayoutCache::Equal::Same(const KeyView& a, const KeyView& b) {
  return a.size == b.size && a.wrapWidth == b.wrapWidth && a.align == b.align && a.bold == b.bold &&
         a.lineSpacing == b.lineSpacing && a.text == b.text && a.family == b.family;
}

TextLayoutCache::TextLayoutCache() {
  _context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Unhinted outlines and unrounded positions: a layout made once looks right at any scale,
  // rotation or sub-pixel offset it is later drawn with.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(_context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(_context, FALSE);
  // A fixed language keeps font choice and shaping from following the user's locale.
  PangoLanguage* language = pango_language_from_string("en");
  pango_context_set_language(_context, language);
}

TextLayoutCache::~TextLayoutCache() {
  // The map's own destructor would not release the layouts, since it sees only raw pointers.
  Clear();
  g_object_unref(_context);
}

TextLayoutCache& TextLayoutCache::Shared() { return ProcessContext::Get().Texts(); }

void TextLayoutCache::Clear() {
  for (auto& [key, entry] : _entries) g_object_unref(entry.result.layout);
  _entries.clear();
}

void TextLayoutCache::Reset() {
  Clear();
  _capacity = kDefaultCapacity;
  _clock = 0;
  _created = 0;
}

TextLayoutCache::Entry& TextLayoutCache::Lookup(const TextStyle& style, std::string_view text, float wrapWidth,
                                                HorizontalAlign align, float size) {
  // A size of 0 falls back to the style's, so Get with the default size and FittedSize with
  // style.size reach the same entry.
  const float em = std::clamp(size > 0.0f ? size : style.size, 1.0f, 4096.0f);
  // -1 means no wrapping. The cap keeps the product within int: 1.0e5 units become 102,400,000
  // Pango units, and a width of 200 becomes 204,800.
  const int wrap = (style.wrap && wrapWidth > 0.0f)
                       ? int(std::lround(std::min(wrapWidth, 1.0e5f) * PANGO_SCALE))
                       : -1;
  const float spacing = style.lineSpacing > 0.0f ? style.lineSpacing : 1.0f;
  // The view borrows the caller's strings, so a hit copies no text; only a miss builds an owning
  // Key.
  const KeyView view{text, style.family, em, spacing, wrap, align, style.bold};
  const std::uint64_t now = ++_clock;
  auto it = _entries.find(view);
  if (it != _entries.end()) {
    it->second.lastUse = now;
    return it->second;
  }

  PangoLayout* layout = pango_layout_new(_context);
  std::string family = style.family.empty() ? std::string("DejaVu Sans") : style.family;
  // "DejaVu Sans" becomes "DejaVu Sans,IPAexGothic" for Pango, while the key keeps the family as
  // the style gave it.
  if (family.find(',') == std::string::npos) family += std::string(",") + kJapaneseFallback;
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family.c_str());
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size bypasses the font map's dots-per-inch scaling, so an em of 32 is 32 units.
  pango_font_description_set_absolute_size(font, double(em) * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Bad UTF-8 from outside (a label from a settings file) becomes U+FFFD instead of a Pango warning.
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), int(text.size()));
  } else {
    // The repaired copy is a new null-terminated string, hence the length of -1, and must be freed
    // here; Pango keeps its own copy.
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  pango_layout_set_alignment(layout, ToPango(align));
  if (wrap > 0) {
    pango_layout_set_width(layout, wrap);
    // Break between words only (a too-long word overflows, as in the game's labels);
    // Japanese still breaks between characters by the Unicode line-break rules.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  }
  if (spacing != 1.0f) pango_layout_set_line_spacing(layout, spacing);

  PangoRectangle logical;
  // The logical extents follow the font's line metrics, not the ink, so "a" and "g" get the same
  // height and labels do not jump as their text changes.
  pango_layout_get_extents(layout, nullptr, &logical);
  Entry entry;
  entry.result.layout = layout;
  entry.result.width = float(logical.width) / PANGO_SCALE;
  entry.result.height = float(logical.height) / PANGO_SCALE;
  entry.result.size = em;
  entry.lastUse = now;
  ++_created;
  auto [inserted, ok] = _entries.emplace(Key{std::string(text), style.family, em, spacing, wrap, align, style.bold},
                                         entry);
  (void)ok;
  // The new entry carries the highest stamp, so Evict keeps it, and erasing other elements leaves
  // the iterator `inserted` valid.
  if (_entries.size() > _capacity) Evict();
  return inserted->second;
}

const TextLayout& TextLayoutCache::Get(const TextStyle& style, std::string_view text, float wrapWidth,
                                       HorizontalAlign align, float size) {
  return Lookup(style, text, wrapWidth, align, size).result;
}

Vector2 TextLayoutCache::Measure(const TextStyle& style, std::string_view text, float maxWidth, HorizontalAlign align) {
  // Without this an empty text would measure one line high, as Pango gives an empty layout a line.
  if (text.empty()) return {};
  const TextLayout& l = Get(style, text, maxWidth, align);
  return {l.width, l.height};
}

float TextLayoutCache::FittedSize(const TextStyle& style, std::string_view text, float w, float h,
                                  HorizontalAlign align) {
  Entry& full = Lookup(style, text, w, align, style.size);
  // Each full-size entry remembers one rectangle, the last one asked for. A new entry's -1 matches
  // no real rectangle, so the search runs.
  if (full.fitW == w && full.fitH == h) return full.fitSize;
  const auto fits = [&](const TextLayout& l) {
    // A single word longer than the width overflows sideways even when wrapping.
    return l.height <= h + 0.01f && l.width <= w + 0.01f;
  };
  float size = full.result.size;
  // With size 32 and minSize 20 the loop tries 31, 30 and so on down to 20 and stops at the first
  // fit. If none fits, 20 is returned and the text overflows. A minSize of 0 gives a floor of 1.
  const float floor = std::max(1.0f, std::min(style.minSize, size));
  if (!fits(full.result)) {
    // Never hold a reference across Lookup calls: insertion may evict.
    while (size - 1.0f >= floor) {
      size -= 1.0f;
      if (fits(Lookup(style, text, w, align, size).result)) break;
    }
  }
  // The search may have evicted the full-size entry, so it is looked up again, and rebuilt if
  // needed, before the memo is written.
  Entry& again = Lookup(style, text, w, align, style.size);
  again.fitW = w;
  again.fitH = h;
  again.fitSize = size;
  return size;
}

void TextLayoutCache::Evict() {
  // Drop the older half in one pass so eviction cost is amortised over many insertions.
  std::vector<std::uint64_t> uses;
  uses.reserve(_entries.size());
  for (auto& [key, entry] : _entries) uses.push_back(entry.lastUse);
  // With 2049 entries mid is index 1024: the 1024 entries with lower stamps go and 1025 stay.
  auto mid = uses.begin() + long(uses.size() / 2);
  std::nth_element(uses.begin(), mid, uses.end());
  const std::uint64_t cutoff = *mid;
  for (auto it = _entries.begin(); it != _entries.end();) {
    // The strict comparison keeps the cutoff entry itself, so the newest entry survives even when
    // it is the only one. Stamps are unique because each Lookup advances the clock.
    if (it->second.lastUse < cutoff) {
      g_object_unref(it->second.result.layout);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace dm
