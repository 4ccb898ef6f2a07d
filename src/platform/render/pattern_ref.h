// An owning, reference-counted handle to a Cairo pattern, so no draw path can leak or double-free one.
#pragma once

#include <utility>

typedef struct _cairo_pattern cairo_pattern_t;

namespace dm {

class PatternRef {
 public:
  PatternRef() = default;
  // Takes over the one reference a cairo_pattern_create_* call returns.
  static PatternRef Adopt(cairo_pattern_t* pattern);
  // Adds a reference of its own (for a pattern somebody else keeps, such as a context's source).
  static PatternRef Share(cairo_pattern_t* pattern);
  PatternRef(const PatternRef& o);
  PatternRef(PatternRef&& o) noexcept : _pattern(std::exchange(o._pattern, nullptr)) {}
  PatternRef& operator=(PatternRef o) noexcept {
    std::swap(_pattern, o._pattern);
    return *this;
  }
  ~PatternRef();

  cairo_pattern_t* Get() const { return _pattern; }
  explicit operator bool() const { return _pattern != nullptr; }

 private:
  explicit PatternRef(cairo_pattern_t* p) : _pattern(p) {}
  cairo_pattern_t* _pattern = nullptr;
};

}  // namespace dm
