// Creatives and the small widget helpers of the simulated ad network's views.
#include "platform/services/simulated_ad_creative.h"

#include <algorithm>
#include <cctype>
#include <iterator>


namespace dm {
namespace {

const Color kTints[] = {Color::FromHex(0xFFC8D3), Color::FromHex(0xBDEBD9), Color::FromHex(0xC9E4F7),
                        Color::FromHex(0xFFE9A8), Color::FromHex(0xDCCFF2)};

// The part of `text` after the last occurrence of `separator`, or all of it.
std::string AfterLast(const std::string& text, char separator) {
  const auto at = text.find_last_of(separator);
  return at == std::string::npos ? text : text.substr(at + 1);
}

// "id" followed by digits only.
bool IsStoreNumber(const std::string& segment) {
  if (segment.size() < 3 || segment.compare(0, 2, "id") != 0) return false;
  return std::all_of(segment.begin() + 2, segment.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string GameNameFromPage(const std::string& pageUrl) {
  std::string name;
  if (const auto id = pageUrl.find("id="); id != std::string::npos) {
    name = pageUrl.substr(id + 3);
    name = name.substr(0, name.find_first_of("&#"));
    name = AfterLast(name, '.');
  } else {
    std::string path = pageUrl.substr(0, pageUrl.find_first_of("?#"));
    while (!path.empty() && path.back() == '/') path.pop_back();
    name = AfterLast(path, '/');
    // Store pages of the form ".../app/<name>/id123" carry the name before the number.
    if (IsStoreNumber(name) && path.size() > name.size()) {
      path.resize(path.size() - name.size() - 1);
      name = AfterLast(path, '/');
    }
  }
  // Only plain letters, digits and dashes make a name worth showing.
  std::string clean;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') clean += c;
  }
  if (clean.empty() || pageUrl.empty()) return "Doodlemere";
  clean[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(clean[0])));
  return clean;
}

AdCreative CreativeFor(const std::vector<std::string>& promotedGames, int index) {
  const int tintCount = static_cast<int>(std::size(kTints));
  if (promotedGames.empty()) return {"Doodlemere", "", kTints[0]};
  const int count = static_cast<int>(promotedGames.size());
  const int at = ((index % count) + count) % count;
  return {GameNameFromPage(promotedGames[at]), promotedGames[at], kTints[(at + 1) % tintCount]};
}

}  // namespace dm
