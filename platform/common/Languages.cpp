/*
 * Looks up language names in one fixed table. LanguageOfLocales runs LanguageNameOf over the codes
 * in order of preference and stops at the first known name. The string "Unknown" is the signal
 * between the two, so it must stay the same in both.
 */
#include "platform/common/Languages.h"

#include <cctype>
#include <string>

namespace ringsip::common {

namespace {
struct LanguageName {
  const char* code;
  const char* name;
};
// ISO 639-1 codes and the names the game's language table expects.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},       {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"zh", "Chinese"},    {"cs", "Czech"},        {"da", "Danish"},     {"nl", "Dutch"},
    {"en", "English"},   {"et", "Estonian"},   {"fo", "Faroese"},      {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},    {"el", "Greek"},      {"he", "Hebrew"},       {"hi", "Hindi"},      {"hu", "Hungarian"},
    {"is", "Icelandic"}, {"id", "Indonesian"}, {"it", "Italian"},      {"ja", "Japanese"},   {"ko", "Korean"},
    {"lv", "Latvian"},   {"lt", "Lithuanian"}, {"nb", "Norwegian"},    {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},     {"ru", "Russian"},    {"sr", "SerboCroatian"},
    {"hr", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},    {"es", "Spanish"},    {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},    {"vi", "Vietnamese"},
};

}  // namespace

std::string LanguageNameOf(std::string_view code) {
  std::string lang;
  for (char ch : code) {
    // Only the leading letters count: "zh-Hant" gives "zh" and "KO_kr" gives "ko".
    if (!std::isalpha(static_cast<unsigned char>(ch))) break;
    lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  }
  // The whole prefix must match, so "fil" is not taken for "fi"; an empty one matches no entry.
  for (const LanguageName& l : kLanguages)
    if (lang == l.code) return l.name;
  return "Unknown";
}

std::string LanguageOfLocales(const std::vector<std::string>& codes) {
  std::string first;
  for (const std::string& code : codes) {
    std::string name = LanguageNameOf(code);
    if (name != "Unknown") return name;
    // Known names have already returned, so this can only store "Unknown". It records that there
    // was a code at all: {"xx"} ends as "Unknown", an empty list as "English".
    if (first.empty()) first = name;
  }
  return first.empty() ? "English" : first;
}

}  // namespace ringsip::common
