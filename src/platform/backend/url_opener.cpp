// URL scheme checks and the SDL_OpenURL call.
#include "platform/backend/url_opener.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/log.h"
#include "platform/process_context.h"

namespace dm {

namespace {

using OpenerState = UrlOpenerState;

OpenerState& State() { return ProcessContext::Get().urlOpener; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  const int lower = std::tolower(static_cast<unsigned char>(ch));
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// What a percent-encoded part of a mail draft decodes to holds no control or bidirectional character
// (an encoded line break in an address or the subject would add header lines in some mail
// programs); only the body may have line breaks and tabs.
bool DecodedTextAllowed(std::string_view encoded, bool body) {
  std::string text = PercentDecoded(encoded);
  if (body) std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
  return EscapeForLog(text) == text;
}

// A mail draft may only be prefilled: addresses, subject and body. Other header fields (attach,
// from, in-reply-to…) would let a link attach files or spoof the sender in some mail programs.
bool MailtoFieldsAllowed(std::string_view url) {
  const size_t query = url.find('?');
  if (!DecodedTextAllowed(url.substr(0, query), false)) return false;
  if (query == std::string_view::npos) return true;
  std::string_view rest = url.substr(query + 1);
  while (true) {
    const size_t amp = rest.find('&');
    const std::string_view field = rest.substr(0, amp);
    if (!field.empty()) {
      const size_t equals = field.find('=');
      std::string name = PercentDecoded(field.substr(0, equals));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (name != "to" && name != "cc" && name != "bcc" && name != "subject" && name != "body") return false;
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
      if (!DecodedTextAllowed(value, name == "body")) return false;
    }
    if (amp == std::string_view::npos) return true;
    rest = rest.substr(amp + 1);
  }
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  if (url.find(' ') != std::string_view::npos) return false;
  // Controls, C1, bidirectional marks and bytes that are not UTF-8 are exactly what the log escapes.
  if (EscapeForLog(url) != url) return false;
  for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithNoCase(url, prefix)) {
      const std::string_view rest = url.substr(prefix.size());
      return !rest.empty() && rest.front() != '/';
    }
  }
  if (StartsWithNoCase(url, "mailto:")) return url.size() > 7 && MailtoFieldsAllowed(url);
  return false;
}

bool UrlOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    Log::Warning("URL not opened (only http, https and mailto without control characters; mail drafts "
                 "only with to, cc, bcc, subject and body): " + url);
    return false;
  }
  Log::Info("Opening URL: " + url);
  OpenerState& s = State();
  if (s.handler) return s.handler(url);
  if (s.headless) return true;
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Could not open URL " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void UrlOpener::SetHeadless(bool headless) { State().headless = headless; }
bool UrlOpener::IsHeadless() { return State().headless; }
void UrlOpener::SetHandler(std::function<bool(const std::string&)> handler) { State().handler = std::move(handler); }

}  // namespace dm
