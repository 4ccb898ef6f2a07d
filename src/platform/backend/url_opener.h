// Opens web pages and e-mail drafts in the desktop's own programs, for http, https and mailto only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dm {

class UrlOpener {
 public:
  // Logs "Opening URL: " + url and hands it to the system (SDL_OpenURL, which starts the
  // desktop's opener directly, never through a shell). Headless mode only logs. Anything but
  // an http, https or mailto URL is refused with a warning. True when the URL was passed on.
  static bool Open(const std::string& url);
  // The check on its own: http://host…, https://host… or mailto:… with no spaces, control, C1 or
  // bidirectional characters anywhere; a mailto's fields are only to, cc, bcc, subject and body,
  // and neither they nor the address decode to such characters (the body may hold line breaks).
  static bool IsAllowed(std::string_view url);

  static void SetHeadless(bool headless);
  static bool IsHeadless();
  // Replaces the system call (tests record URLs here); an empty function restores it.
  static void SetHandler(std::function<bool(const std::string&)> handler);
};

}  // namespace dm
