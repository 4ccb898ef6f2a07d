// The table from ISO 639 codes to the language enumeration's names.
#include "platform/backend/system_language_name.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>

namespace dm {

namespace {

// Older and alternative codes ("iw", "in", "nb", "sh"…) name the same entry as the current ones.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},
    {"is", "Icelandic"},  {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},
    {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"},
    {"no", "Norwegian"},  {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"sh", "SerboCroatian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"hi", "Hindi"},
};

}  // namespace

// Lower-cases the code and looks for an exact match in kNames, so "EN" gives "English". The whole
// string has to match: "pt-BR" becomes "pt-br", equals no key and gives "Unknown", so a locale
// must be cut down to its language first.
std::string SystemLanguageName(std::string_view isoCode) {
  std::string lower;
  // std::tolower is undefined for negative values other than EOF, and a plain char above 0x7F may
  // be negative, hence the cast.
  for (char ch : isoCode) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // Only the input is lower-cased, so keys in the table must be lower case. No key occurs twice,
  // so the order of rows does not affect the result.
  const auto* found =
      std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& entry) { return entry.first == lower; });
  return found == std::end(kNames) ? std::string("Unknown") : std::string(found->second);
}

}  // namespace dm
