// Whether the kernel's routing tables hold a usable default route: the difference between a
// network interface that is merely up and one through which the wider network can be reached.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace dm {

// `ipv4Table` and `ipv6Table` are the texts of /proc/net/route and /proc/net/ipv6_route. True when
// either holds a default route that is up, not a reject route, and leaves through one of `upInterfaces`.
bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table, const std::set<std::string>& upInterfaces);

}  // namespace dm
