// The names of the channel settings as the schedule file spells them.
#include "platform/services/local_notifications.h"

#include <array>
#include <utility>

namespace dm {
namespace {

// Maps the two channel enums to names and back, with one table per enum serving both directions so
// that they cannot disagree. The public functions pick the table, and NameOf() and ValueOf() scan
// it from the front.
constexpr std::array<std::pair<NotificationImportance, const char*>, 5> kImportances{{
    {NotificationImportance::None, "none"},
    {NotificationImportance::Min, "min"},
    {NotificationImportance::Low, "low"},
    {NotificationImportance::Default, "default"},
    {NotificationImportance::High, "high"},
}};

constexpr std::array<std::pair<LockScreenVisibility, const char*>, 3> kVisibilities{{
    {LockScreenVisibility::Public, "public"},
    {LockScreenVisibility::Private, "private"},
    {LockScreenVisibility::Secret, "secret"},
}};

template <class Enum, std::size_t N>
std::string NameOf(const std::array<std::pair<Enum, const char*>, N>& table, Enum value) {
  for (const auto& [e, name] : table) {
    if (e == value) return name;
  }
  // A value outside the table takes the first row's name, "none" or "public", so moving another
  // row to the front changes this fallback.
  return table.front().second;
}

template <class Enum, std::size_t N>
std::optional<Enum> ValueOf(const std::array<std::pair<Enum, const char*>, N>& table, const std::string& name) {
  for (const auto& [e, n] : table) {
    // The match is exact: "high" is found, "High" is not. An unknown name gives nullopt, leaving
    // the choice of a default to the caller.
    if (name == n) return e;
  }
  return std::nullopt;
}

}  // namespace

std::string ImportanceName(NotificationImportance importance) { return NameOf(kImportances, importance); }
std::optional<NotificationImportance> ImportanceFromName(const std::string& name) { return ValueOf(kImportances, name); }
std::string VisibilityName(LockScreenVisibility visibility) { return NameOf(kVisibilities, visibility); }
std::optional<LockScreenVisibility> VisibilityFromName(const std::string& name) { return ValueOf(kVisibilities, name); }

}  // namespace dm
