// Records every URL the game asks to open while it lives, and opens nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/url_opener.h"

namespace dm::test {

class OpenedUrls {
 public:
  OpenedUrls() {
    UrlOpener::SetHandler([this](const std::string& url) {
      _urls.push_back(url);
      return true;
    });
  }
  ~OpenedUrls() { UrlOpener::SetHandler(nullptr); }
  OpenedUrls(const OpenedUrls&) = delete;
  OpenedUrls& operator=(const OpenedUrls&) = delete;

  const std::vector<std::string>& Urls() const { return _urls; }

 private:
  std::vector<std::string> _urls;
};

}  // namespace dm::test
