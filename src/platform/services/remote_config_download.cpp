// The remote-configuration download: libcurl for http(s), a bounded regular-file read for file URLs.
#include "platform/services/remote_config_download.h"

#include <mutex>

#include <curl/curl.h>

#include "platform/log.h"
#include "platform/safe_file.h"

namespace dm {
namespace {

// Fetches one URL into memory under a size cap, a timeout and a stop flag. DownloadText redacts
// the URL for its log lines, makes sure libcurl is ready, then sends file URLs to a bounded file
// read and the rest through a transfer driven by PerformUnlessStopping. WriteBody collects the
// answer in a BodySink and enforces the cap, while OnProgress and the drive loop both watch the
// caller's flag. A transfer's body is moved to the result only after the error, size and status
// checks have passed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Whole multiples of 1 MiB are shown in MiB, other sizes in bytes: 2097152 gives "2 MiB", 1500
// gives "1500 bytes".
std::string SizeText(std::size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Collects the body of one transfer. tooBig tells an answer over the cap apart from other write
// errors, which libcurl reports with the same code.
struct BodySink {
  std::string body;
  std::size_t cap = 0;
  bool tooBig = false;
};

// libcurl calls this for each piece of the body as it arrives. The cap is tested before appending,
// so body never grows past it: with a cap of 10 and 8 bytes held, a piece of 2 fits and a piece of
// 3 is refused whole.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->cap) {
    sink->tooBig = true;
    return 0;  // makes curl abort the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// A nonzero return makes libcurl abort the transfer. This matters most when PerformUnlessStopping
// falls back to curl_easy_perform, where no loop of ours looks at the flag.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* stopping = static_cast<const std::atomic<bool>*>(user);
  return stopping->load() ? 1 : 0;
}

// isFile says the scheme is file; valid adds that the host is local and the path usable. A file
// URL that is not valid fails in ReadFileUrl instead of going on to libcurl.
struct FileUrl {
  bool isFile = false;
  bool valid = false;
  std::string path;
};

// Splits a file URL into its local path. Only the local host is accepted.
FileUrl ParseFileUrl(const std::string& url) {
  FileUrl result;
  CURLU* handle = curl_url();
  // Without a handle, or for a URL that does not parse, isFile stays false and the URL takes the
  // libcurl route, whose allowed protocols leave out file.
  if (!handle) return result;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
      result.isFile = Lower(scheme) == "file";
      curl_free(scheme);
    }
    if (result.isFile) {
      char* host = nullptr;
      // A file URL usually names no host; libcurl then returns an error or an empty text, and both
      // count as local.
      const bool localHost = curl_url_get(handle, CURLUPART_HOST, &host, 0) != CURLUE_OK || !host ||
                             *host == '\0' || Lower(host) == "localhost";
      if (host) curl_free(host);
      char* path = nullptr;
      if (localHost && curl_url_get(handle, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK && path) {
        result.path = path;
        result.valid = !result.path.empty() && result.path.find('\0') == std::string::npos;
      }
      if (path) curl_free(path);
    }
  }
  curl_url_cleanup(handle);
  return result;
}

// A file URL never goes through libcurl, which would open a FIFO and block in open() beyond any timeout.
DownloadResult ReadFileUrl(const FileUrl& file, const std::string& shown, std::size_t maxBytes) {
  DownloadResult result;
  if (!file.valid) {
    Log::Warning("remote config: " + shown + " is not a file URL on this machine; fetch failed");
    return result;
  }
  FileProblem problem;
  result.body = ReadRegularFileBounded(file.path, maxBytes, LinkPolicy::Follow, problem);
  // Tested before the general case because it has a message of its own, naming the limit, and is
  // logged as an error rather than a warning.
  if (problem.error == FileError::TooLarge) {
    Log::Error("remote config: the answer from " + shown + " is larger than " + SizeText(maxBytes) + "; fetch failed");
    return result;
  }
  if (problem) {
    Log::Warning("remote config: fetching " + shown + " failed: the file " + problem.reason);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

// call_once makes workers that arrive together wait until the first initialisation has finished.
// The outcome is kept, so a failure is not retried within this process.
bool CurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

// Takes the URL apart with libcurl, clears the parts that can carry secrets and puts it together
// again. Text that does not parse is replaced by a placeholder rather than echoed, since it could
// still hold a password.
std::string RedactUrl(const std::string& url) {
  CURLU* handle = curl_url();
  if (!handle) return "(URL)";
  std::string shown = "(unreadable URL)";
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    curl_url_set(handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(handle, CURLUPART_OPTIONS, nullptr, 0);
    curl_url_set(handle, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(handle, CURLUPART_FRAGMENT, nullptr, 0);
    char* text = nullptr;
    if (curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
      shown = text;
      curl_free(text);
    }
  }
  curl_url_cleanup(handle);
  return shown;
}

namespace {

// Runs one transfer, looking at `stopping` every kStopCheck while it waits on the network, so a
// closing game is never held by a server that does not answer (libcurl's own progress callback
// comes only about once a second on a silent connection).
CURLcode PerformUnlessStopping(CURL* curl, const std::atomic<bool>& stopping) {
  constexpr int kStopCheckMs = 50;
  CURLM* multi = curl_multi_init();
  // Without a multi handle the transfer still runs, but blocking; OnProgress is then what ends it
  // early.
  if (!multi) return curl_easy_perform(curl);
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return curl_easy_perform(curl);
  }
  // Returned when stopping ends the loop before the transfer is done. A finished transfer replaces
  // it with its own result from the message queue below.
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (running > 0 && !stopping.load()) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    // Sleeps until the network has something to do or 50 ms have passed, which bounds how late the
    // loop sees the flag.
    if (running > 0) curl_multi_poll(multi, nullptr, 0, kStopCheckMs, nullptr);
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
  }
  // The easy handle has to leave the multi handle before either is cleaned up. It stays the
  // caller's, who still reads the status from it.
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return code;
}

}  // namespace

DownloadResult DownloadText(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes,
                            const std::atomic<bool>& stopping) {
  DownloadResult result;
  const std::string shown = RedactUrl(url);
  if (!CurlReady()) {
    Log::Error("remote config: libcurl could not be initialised; fetch failed");
    return result;
  }
  if (const FileUrl file = ParseFileUrl(url); file.isFile) return ReadFileUrl(file, shown, maxBytes);

  CURL* curl = curl_easy_init();
  if (!curl) {
    Log::Error("remote config: cannot create a transfer; fetch failed");
    return result;
  }
  BodySink sink;
  sink.cap = maxBytes;
  // libcurl writes here during the transfer, so the buffer must outlive it. An empty buffer
  // afterwards means no detail was given, and the general text for the code is logged instead.
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same two protocols, so a server cannot send the transfer on to
  // another scheme.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which are not fit for a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Refuses an answer whose announced length is over the cap before its body is read; WriteBody
  // catches those that announce no length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.cap));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // Progress calls are off by default; without this 0, OnProgress would never run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stopping));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "doodlemere-remote-config/1");

  const CURLcode code = PerformUnlessStopping(curl, stopping);
  long httpStatus = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &httpStatus);
  // The text belongs to the handle, so it must be compared before curl_easy_cleanup and not used
  // after it.
  char* scheme = nullptr;
  curl_easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
  const bool isHttp = scheme && (Lower(scheme) == "http" || Lower(scheme) == "https");
  curl_easy_cleanup(curl);

  if (stopping.load()) return result;  // the game is closing; nobody reads this
  // Comes before the general failure check: a refusal by WriteBody ends as a plain write error,
  // whose message would not mention the size.
  if (sink.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
    Log::Error("remote config: the answer from " + shown + " is larger than " + SizeText(maxBytes) + "; fetch failed");
    return result;
  }
  if (code != CURLE_OK) {
    const std::string reason = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
    Log::Warning("remote config: fetching " + shown + " failed: " + reason);
    return result;
  }
  // libcurl returns CURLE_OK for a 404 page too, so the status has to be checked separately. Only
  // 200 to 299 pass.
  if (isHttp && (httpStatus < 200 || httpStatus > 299)) {
    Log::Warning("remote config: " + shown + " answered HTTP " + std::to_string(httpStatus) + "; fetch failed");
    return result;
  }
  result.body = std::move(sink.body);
  result.ok = true;
  return result;
}

}  // namespace dm
