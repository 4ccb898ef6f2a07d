// Mail drafts the URL opener passes on: what their percent-encoded parts decode to.
#include <gtest/gtest.h>

#include "platform/backend/url_opener.h"

namespace dm {
namespace {

TEST(UrlOpenerMailTest, EncodedControlsOnlyInTheBody) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"mailto:support@example.com?subject=Doodlemere%20feedback&body=Device%3A%20x%0D%0AOS%3A%20y%09z", true},
      {"mailto:support@example.com?body=caf%C3%A9%20%E6%97%A5%E6%9C%AC", true},  // plain non-ASCII text
      {"mailto:a%40example.com?subject=Hi", true},
      {"mailto:a@example.com?subject", true},  // a field without a value
      {"mailto:a@example.com%0D%0ABcc:b@example.com", false},  // a header line added through the address
      {"mailto:a@example.com?subject=Hi%0D%0ABcc:%20b@example.com", false},
      {"mailto:a@example.com?subject=Hi%0A", false},
      {"mailto:a@example.com?to=b@example.com%0d%0aX-Evil:1", false},
      {"mailto:a@example.com?cc=%1b[2J", false},
      {"mailto:a@example.com?bcc=%C2%85b@example.com", false},         // C1 next line
      {"mailto:a@example.com?subject=invoice%E2%80%AEfdp.exe", false},  // right-to-left override
      {"mailto:a@example.com?body=hello%E2%80%AEolleh", false},         // not in the body either
      {"mailto:a@example.com?body=nul%00", false},
      {"mailto:a@example.com?body=bad%FF", false},                      // not UTF-8
      {"mailto:a@example.com?body=Line%0AOne&attach=x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
  }
}

}  // namespace
}  // namespace dm
