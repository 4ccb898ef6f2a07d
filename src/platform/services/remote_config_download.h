// Fetching a remote-configuration payload: http(s) over libcurl with timeout, size cap and safe
// redirects; file URLs read directly, regular files only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace dm {

struct DownloadResult {
  bool ok = false;
  std::string body;
};

// Downloads url into memory. Failures are logged (the URL redacted) and return ok = false. Gives up
// within about the timeout, and soon after stopping turns true (then quietly: the game is closing).
DownloadResult DownloadText(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                            const std::atomic<bool>& stopping);

// The URL without user information, query or fragment, fit for a log line.
std::string RedactUrl(const std::string& url);

// Initialises libcurl once per process; false when it cannot be.
bool CurlReady();

}  // namespace dm
