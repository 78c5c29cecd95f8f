#pragma once
// Which links the game hands to the platform's opener (the system's on the desktop, a new tab in
// a browser): the same rules on every front end, with the platform's own URL parser for the
// shape of a web address.
#include <cstddef>
#include <string>
#include <string_view>

namespace ringsip::common {

// Links longer than this are refused: no store or web page of the game needs more, and browsers
// and openers differ on what they do with longer ones.
inline constexpr size_t kMaxLinkBytes = 2048;

// What the platform's URL parser says of an http or https link.
struct WebAddress {
  bool checked = false;  // false: the parser could not run
  std::string error;     // why it is not a web address; empty when it is one
  bool hasHost = false;
  bool hasUser = false;  // a user name (or password) before the host
};
using WebAddressParser = WebAddress (*)(std::string_view url);

// Why a link may not go to the opener, as a phrase that follows "it" ("contains a space", "is not
// valid UTF-8", "is longer than 2048 bytes", "is not http, https or market"...); empty when it
// may. Accepted: http and https links with a host (no user name before it), and the platform
// store's page of a game, market://details?id=PACKAGE (optionally more &-parameters); valid UTF-8,
// at most kMaxLinkBytes, without spaces, line breaks or control and invisible formatting
// characters, ASCII or not. Anything else (file:, javascript:, an empty link, a second argument or
// a line break smuggled in) could run or show something on this machine.
std::string WhyNotOpenable(std::string_view url, WebAddressParser parse);

}  // namespace ringsip::common
