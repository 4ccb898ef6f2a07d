// Reading the default routes out of the kernel's route tables (text columns, one route a line).
#include "platform/backend/default_route.h"

#include <sstream>
#include <vector>

namespace dm {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

std::vector<std::string> Columns(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> columns;
  for (std::string column; in >> column;) columns.push_back(column);
  return columns;
}

// Hex flags; a column that is not hex reads as no flags, so the route is not taken.
unsigned long Flags(const std::string& text) {
  try {
    size_t used = 0;
    const unsigned long flags = std::stoul(text, &used, 16);
    return used == text.size() ? flags : 0;
  } catch (...) {
    return 0;
  }
}

bool Usable(unsigned long flags, const std::string& interface, const std::set<std::string>& upInterfaces) {
  return (flags & kRouteUp) && !(flags & kRouteReject) && upInterfaces.count(interface) > 0;
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask …, after a heading line.
bool HasIpv4Default(std::string_view table, const std::set<std::string>& upInterfaces) {
  std::istringstream in{std::string(table)};
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Columns(line);
    if (c.size() < 8) continue;
    if (c[1] == "00000000" && c[7] == "00000000" && Usable(Flags(c[3]), c[0], upInterfaces)) return true;
  }
  return false;
}

// Destination PrefixLength Source SourcePrefix NextHop Metric RefCnt Use Flags Device; no heading.
bool HasIpv6Default(std::string_view table, const std::set<std::string>& upInterfaces) {
  std::istringstream in{std::string(table)};
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Columns(line);
    if (c.size() < 10) continue;
    if (c[0] == std::string(32, '0') && c[1] == "00" && Usable(Flags(c[8]), c[9], upInterfaces)) return true;
  }
  return false;
}

}  // namespace

bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table, const std::set<std::string>& upInterfaces) {
  return HasIpv4Default(ipv4Table, upInterfaces) || HasIpv6Default(ipv6Table, upInterfaces);
}

}  // namespace dm
