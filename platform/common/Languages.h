#pragma once
// The system's language as the game's language table names it, from locale codes (the desktop's
// preferred locales, a browser's navigator.languages).
#include <string>
#include <string_view>
#include <vector>

namespace ringsip::common {

// English name of a language code ("ko", "ko_KR", "zh-Hant"...): "Korean", "Japanese",
// "Chinese", "Spanish", "French", "English", "German"...; "Unknown" for codes not in the table.
std::string LanguageNameOf(std::string_view code);

// The name of the first of `codes` (most preferred first) that the table knows; else the first
// one's ("Unknown"); "English" when there are none.
std::string LanguageOfLocales(const std::vector<std::string>& codes);

}  // namespace ringsip::common
