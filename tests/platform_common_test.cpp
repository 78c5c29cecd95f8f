// What every front end's device shares: the language of a list of preferred locales (the
// desktop's, a browser's navigator.languages), and the link rules with a URL parser of the
// platform's choosing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/Languages.h"
#include "platform/common/Links.h"

using ringsip::common::LanguageOfLocales;
using ringsip::common::WebAddress;
using ringsip::common::WhyNotOpenable;

TEST(PlatformLanguage, TheFirstLocaleTheTableKnowsWins) {
  struct Case {
    std::vector<std::string> codes;
    const char* name;
  } cases[] = {
      {{"ko-KR", "en-US"}, "Korean"},
      {{"xx", "ja"}, "Japanese"},          // an unknown first one is passed over
      {{"zh-TW", "zh"}, "Chinese"},        // a browser's region or script form
      {{"xx", "yy"}, "Unknown"},           // none known: the first one's answer
      {{}, "English"},                     // no locale at all
      {{"", "fr-CA"}, "French"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& s : c.codes) trace += s + " ";
    EXPECT_EQ(LanguageOfLocales(c.codes), c.name) << trace;
  }
}

namespace {
WebAddress Unparsable(std::string_view) { return WebAddress{}; }
WebAddress Rejecting(std::string_view) { return WebAddress{true, "Invalid URL", false, false}; }
WebAddress NoHost(std::string_view) { return WebAddress{true, "", false, false}; }
WebAddress WithUser(std::string_view) { return WebAddress{true, "", true, true}; }
WebAddress Fine(std::string_view) { return WebAddress{true, "", true, false}; }
}  // namespace

TEST(PlatformLinks, TheParsersAnswerBecomesTheReasonOnlyForWebLinks) {
  struct Case {
    ringsip::common::WebAddressParser parse;
    const char* url;
    const char* why;
  } cases[] = {
      {&Fine, "https://example.invalid/ringsip", ""},
      {&Unparsable, "https://example.invalid/", "could not be checked"},
      {&Rejecting, "https://exa[mple.invalid/", "is not a valid web address (Invalid URL)"},
      {&NoHost, "https://", "has no host"},
      {&WithUser, "https://store.example@elsewhere.invalid/", "has a user name before the host"},
      // The shared checks come first and need no parser's word.
      {&Fine, "https:example.invalid", "has no host"},
      {&Fine, "javascript://example.invalid/%0aalert(1)", "is not http, https or market"},
      {&Fine, "https://example.invalid/a b", "contains a space"},
      {&Rejecting, "market://details?id=com.quenmar.ringsip", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WhyNotOpenable(c.url, c.parse), c.why) << c.url;
}
