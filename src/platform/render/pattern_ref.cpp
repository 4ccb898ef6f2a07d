// Reference counting over cairo_pattern_reference / cairo_pattern_destroy.
#include "platform/render/pattern_ref.h"

#include <cairo.h>

namespace dm {

PatternRef PatternRef::Adopt(cairo_pattern_t* pattern) { return PatternRef(pattern); }

PatternRef PatternRef::Share(cairo_pattern_t* pattern) {
  // The caller keeps its own reference; this handle adds a second one and drops it in its
  // destructor.
  return PatternRef(pattern ? cairo_pattern_reference(pattern) : nullptr);
}

PatternRef::PatternRef(const PatternRef& o) : _pattern(o._pattern ? cairo_pattern_reference(o._pattern) : nullptr) {}

PatternRef::~PatternRef() {
  // This drops one reference, and Cairo frees the pattern at zero. Moved-from handles are null and
  // skip it.
  if (_pattern) cairo_pattern_destroy(_pattern);
}

}  // namespace dm
