// URL scheme checks and the SDL_OpenURL call.
#include "platform/backend/url_opener.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/log.h"

namespace dm {

namespace {

struct OpenerState {
  bool headless = false;
  std::function<bool(const std::string&)> handler;
};

OpenerState& State() {
  static OpenerState state;
  return state;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Control characters shown escaped so a hostile URL cannot forge log lines.
std::string Printable(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://")}) {
    if (StartsWithNoCase(url, prefix)) {
      const std::string_view rest = url.substr(prefix.size());
      return !rest.empty() && rest.front() != '/';
    }
  }
  if (StartsWithNoCase(url, "mailto:")) return url.size() > 7;
  return false;
}

bool UrlOpener::Open(const std::string& url) {
  if (!IsAllowed(url)) {
    Log::Warning("URL not opened (only http, https and mailto are allowed): " + Printable(url));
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
