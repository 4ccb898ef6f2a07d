// Telling from the kernel's route tables whether an interface that is up reaches the wider network.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/backend/default_route.h"

namespace dm {
namespace {

// The IPv4 table starts with this heading, and its first line is skipped whatever it holds; the
// IPv6 samples below have none.
const std::string kIpv4Heading =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and Mask are all zeros, which matches every address: a default route.
const std::string kIpv4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
const std::string kIpv4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// Differs from kIpv4Default only in Flags, 0002 instead of 0003: the lowest bit, which marks a
// route as up, is missing.
const std::string kIpv4DefaultDown = "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
const std::string kZeros(32, '0');
const std::string kIpv6Default = kZeros + " 00 " + kZeros + " 00 fd000000000000000000000000000001 00000400 00000003 00000000 00000003     wlan0\n";
// Zero destination and zero prefix length, just like kIpv6Default, so only its flags tell that it
// rejects traffic.
const std::string kIpv6Reject = kZeros + " 00 " + kZeros + " 00 " + kZeros + " ffffffff 00000001 00000000 00200200       lo\n";
const std::string kIpv6Link = "fe800000000000000000000000000000 40 " + kZeros + " 00 " + kZeros + " 00000100 00000002 00000000 00000001     wlan0\n";

TEST(DefaultRouteTest, OnlyAnUpDefaultRouteThroughAnInterfaceThatIsUpCounts) {
  struct Case {
    const char* what;
    std::string ipv4;
    std::string ipv6;
    std::set<std::string> up;
    bool reachable;
  };
  // Each refused row leaves one condition unmet. The reject row lists lo as up, so the interface
  // check alone cannot refuse it, and the row without a heading holds a valid default route in the
  // very line that is skipped.
  const std::vector<Case> cases = {
      {"IPv4 default through eth0", kIpv4Heading + kIpv4Subnet + kIpv4Default, "", {"eth0"}, true},
      {"only the local subnet", kIpv4Heading + kIpv4Subnet, kIpv6Link, {"eth0", "wlan0"}, false},
      {"default through an interface that is down", kIpv4Heading + kIpv4Default, "", {"wlan0"}, false},
      {"default route not up", kIpv4Heading + kIpv4DefaultDown, "", {"eth0"}, false},
      {"IPv6 default through wlan0", kIpv4Heading, kIpv6Link + kIpv6Default, {"wlan0"}, true},
      {"IPv6 reject route on lo", kIpv4Heading, kIpv6Reject, {"lo", "wlan0"}, false},
      {"a default line as the heading is skipped", kIpv4Default, "", {"eth0"}, false},
      {"garbled lines", "heading\neth0 00000000\nnot a route at all\n", "zz 00\n", {"eth0"}, false},
      {"nothing at all", "", "", {"eth0"}, false},
  };
  // The function gets the tables as text and the interfaces as a set, so the result does not
  // depend on the network of the machine running the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HasDefaultRoute(c.ipv4, c.ipv6, c.up), c.reachable);
  }
}

}  // namespace
}  // namespace dm
