// The typed accessors behind every fixed stored key: an int, or a bool kept as the store's int 1/0.
#pragma once

#include "platform/services/key_value_store.h"

namespace dm {

// A stored-value class names its key and default and inherits its `Value` from here:
//
//   class TotalCoin : public StoredInt<TotalCoin> {
//    public:
//     static constexpr const char* KEY = "TotalCoin";
//     static constexpr int defaultValue = 0;
//   };
//
// C++ has no static properties, so the `Value` property is a pair of static functions: `Value()`
// reads (the default when the key is absent) and `SetValue(v)` writes to Prefs::Store() at once.
// `Value(v)` is the same write under the property's own name. No instance is ever made.
template <class Derived>
class StoredInt {
 public:
  StoredInt() = delete;

  static int Value() { return Prefs::Store().GetInt(Derived::KEY, Derived::defaultValue); }
  static void SetValue(int value) { Prefs::Store().SetInt(Derived::KEY, value); }
  static void Value(int value) { SetValue(value); }
};

// How a boolean lives in the store's int.
class StoredBoolRules {
 public:
  StoredBoolRules() = delete;

  static constexpr int TRUE_NUM = 1;
  static constexpr int FALSE_NUM = 0;

  // Only exactly TRUE_NUM is true: 2, -1 or any other stored number reads as false.
  static constexpr bool isActive(int number) { return number == TRUE_NUM; }
  static constexpr int ActiveStateNum(bool isActive) { return isActive ? TRUE_NUM : FALSE_NUM; }
};

// A stored boolean: read through isActive with ActiveStateNum(defaultValue) as the stored default.
template <class Derived>
class StoredBool : public StoredBoolRules {
 public:
  static bool Value() {
    return isActive(Prefs::Store().GetInt(Derived::KEY, ActiveStateNum(Derived::defaultValue)));
  }
  static void SetValue(bool value) { Prefs::Store().SetInt(Derived::KEY, ActiveStateNum(value)); }
  static void Value(bool value) { SetValue(value); }
};

}  // namespace dm
