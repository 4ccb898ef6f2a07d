// Device facts from /sys, uname, os-release, SDL's locale list, the environment and getifaddrs.
#include "platform/backend/system_info.h"

#include <SDL2/SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/backend/default_route.h"
#include "platform/process_context.h"

namespace dm {

namespace {

using InfoState = SystemInfoState;

InfoState& State() { return ProcessContext::Get().systemInfo; }

std::string Trim(std::string s) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return Trim(line);
}

std::string OsReleaseName() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    return Trim(value);
  }
  return {};
}

// The whole of a small file, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

NetworkReachability ProbeInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  std::set<std::string> up;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !i->ifa_name) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = i->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up.insert(i->ifa_name);
  }
  freeifaddrs(list);
  if (up.empty()) return NetworkReachability::NotReachable;
  // An interface that is up reaches the wider network only with a default route through it. Where
  // the route tables cannot be read, an interface that is up has to do.
  const std::optional<std::string> ipv4 = ReadSmallFile("/proc/net/route");
  const std::optional<std::string> ipv6 = ReadSmallFile("/proc/net/ipv6_route");
  if ((ipv4 || ipv6) && !HasDefaultRoute(ipv4.value_or(""), ipv6.value_or(""), up)) {
    return NetworkReachability::NotReachable;
  }
  return NetworkReachability::ReachableViaLocalAreaNetwork;
}

}  // namespace

std::string SystemInfo::DeviceModel() {
  static const std::string model = [] {
    std::string name = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return name.empty() ? std::string("Linux PC") : name;
  }();
  return model;
}

std::string SystemInfo::OperatingSystem() {
  static const std::string os = [] {
    std::string kernel = "Linux";
    utsname u{};
    if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    const std::string pretty = OsReleaseName();
    return pretty.empty() ? kernel : pretty + "; " + kernel;
  }();
  return os;
}

std::string SystemInfo::LanguageOfLocale(std::string_view locale) {
  std::string code;
  for (char ch : locale) {
    if (!std::isalpha(static_cast<unsigned char>(ch))) break;
    code += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (code == "c" || code == "posix" || code.size() < 2 || code.size() > 3) return {};
  return code;
}

std::string SystemInfo::SystemLanguage() {
  const InfoState& s = State();
  if (!s.languageOverride.empty()) return s.languageOverride;
  // The environment in the order the C library ranks it for messages. SDL's list puts $LANG
  // first and skips $LC_ALL, so LC_ALL=ja_JP with LANG=en_US would read as English there.
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value) continue;
    // $LANGUAGE is a colon-separated preference list; its first entry counts.
    const std::string code = LanguageOfLocale(value);
    if (!code.empty()) return code;
  }
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    std::string code;
    for (SDL_Locale* l = locales; l->language && code.empty(); ++l) code = LanguageOfLocale(l->language);
    SDL_free(locales);
    if (!code.empty()) return code;
  }
  return "en";
}

void SystemInfo::SetLanguageOverride(const std::string& code) {
  std::string lower;
  for (char ch : code) lower += char(std::tolower(static_cast<unsigned char>(ch)));
  State().languageOverride = LanguageOfLocale(lower);
}

NetworkReachability SystemInfo::Reachability() {
  InfoState& s = State();
  if (s.reachabilityOverride) return *s.reachabilityOverride;
  const auto now = std::chrono::steady_clock::now();
  if (!s.cached || now - s.cachedAt >= std::chrono::seconds(1)) {
    s.cached = ProbeInterfaces();
    s.cachedAt = now;
  }
  return *s.cached;
}

void SystemInfo::SetReachabilityOverride(std::optional<NetworkReachability> value) {
  State().reachabilityOverride = value;
}

void SystemInfo::ResetOverrides() {
  State().languageOverride.clear();
  State().reachabilityOverride.reset();
  State().cached.reset();
}

}  // namespace dm
