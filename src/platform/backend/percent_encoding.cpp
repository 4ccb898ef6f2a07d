// Percent-encoding through libcurl's escape, which encodes exactly the bytes outside RFC 3986's
// unreserved set.
#include "platform/backend/percent_encoding.h"

#include <curl/curl.h>

#include <climits>

namespace dm {

std::string PercentEncode(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > static_cast<size_t>(INT_MAX)) return {};
  // libcurl ignores the handle argument of its escape since 7.82.
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

}  // namespace dm
