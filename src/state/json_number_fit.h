// Whether every number in a decoded value fits the C++ type it is about to become. Converting a
// double beyond an int's range (or beyond a float's) is undefined behaviour, and a damaged or
// hand-edited stored value can hold any number, so the loads check before they convert.
#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace dm {

template <class T>
bool NumbersFitInto(const nlohmann::json& value);

namespace json_number_fit_detail {

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class Integer>
bool FitsInteger(const nlohmann::json& value) {
  using Limits = std::numeric_limits<Integer>;
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
  }
  if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    return number >= static_cast<std::int64_t>(Limits::min()) &&
           (number < 0 || static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(Limits::max()));
  }
  if (value.is_number_float()) {
    // Conversion truncates toward zero, so anything above min - 1 and below max + 1 fits.
    const double number = value.get<double>();
    return std::isfinite(number) && number > static_cast<double>(Limits::min()) - 1.0 &&
           number < static_cast<double>(Limits::max()) + 1.0;
  }
  return true;  // not a number: the conversion itself reports the wrong type
}

template <class Floating>
bool FitsFloating(const nlohmann::json& value) {
  if (!value.is_number_float()) return true;  // integers always convert, to the nearest value
  const double number = value.get<double>();
  return !std::isfinite(number) || std::fabs(number) <= static_cast<double>(std::numeric_limits<Floating>::max());
}

template <class Map>
bool MapFits(const nlohmann::json& value) {
  using Key = typename Map::key_type;
  using Mapped = typename Map::mapped_type;
  if (value.is_object()) {
    for (const auto& item : value.items()) {
      if (!NumbersFitInto<Mapped>(item.value())) return false;
    }
    return true;
  }
  if (!value.is_array()) return true;
  // Each element is read as [key, value, ...ignored]: a longer array still converts its first two.
  for (const nlohmann::json& pair : value) {
    if (!pair.is_array()) continue;
    if (pair.size() >= 1 && !NumbersFitInto<Key>(pair[0])) return false;
    if (pair.size() >= 2 && !NumbersFitInto<Mapped>(pair[1])) return false;
  }
  return true;
}

}  // namespace json_number_fit_detail

template <class T>
bool NumbersFitInto(const nlohmann::json& value) {
  namespace detail = json_number_fit_detail;
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    return detail::FitsInteger<T>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::FitsFloating<T>(value);
  } else if constexpr (detail::IsVector<T>::value) {
    if (!value.is_array()) return true;
    for (const nlohmann::json& element : value) {
      if (!NumbersFitInto<typename T::value_type>(element)) return false;
    }
    return true;
  } else if constexpr (detail::IsMap<T>::value) {
    return detail::MapFits<T>(value);
  } else {
    return true;  // strings and JSON values hold any number as it is
  }
}

}  // namespace dm
