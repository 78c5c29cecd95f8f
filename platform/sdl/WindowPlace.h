#pragma once
// The window's size and place between runs, kept in a small plain settings file that a player can
// read and edit (not in the save, whose values are hashed):
//
//   # Ringsip's window as it was when the game last closed
//   [window]
//   x=120
//   y=64
//   width=540
//   height=960
//   maximised=false
//
// x and y are the top left corner of the window's inside on the desktop, width and height its
// size when not maximised (so a maximised window that is restored gets its old size back).
// Lines are `key=value` with blanks around either allowed; empty lines and lines starting with '#'
// or ';' are skipped, section headers and keys the game does not know are ignored. A file without
// all five keys, or with a value that is not a whole number (x, y, width, height) or a yes/no
// (maximised: true, false, yes, no, 1, 0, in any case), or with a size outside
// kMinPlaceW x kMinPlaceH .. kMaxPlaceSize, is damaged; of a key given twice the last counts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringsip::sdl {

struct WindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
  bool maximised = false;
  bool operator==(const WindowPlace&) const = default;
};

// A display's area on the desktop.
struct DisplayArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// The sizes a window may be kept at.
inline constexpr int kMinPlaceW = 270, kMinPlaceH = 480, kMaxPlaceSize = 16384;
// How much of a window's top strip (kOnDisplayMin rows, where it is taken hold of to be moved)
// must lie on one display to be found and moved: kOnDisplayMin across and half of it down. A window
// showing less than that on every display is off-screen.
inline constexpr int kOnDisplayMin = 64;

// The file's text for `place`.
std::string WindowPlaceText(const WindowPlace& place);
// The place the text holds; nothing, with `problem` saying what is wrong, when it is damaged.
std::optional<WindowPlace> ParseWindowPlace(std::string_view text, std::string* problem);

// Reads the file. Nothing when there is none (`problem` left empty: the first run) or when it is
// damaged or cannot be read (`problem` says why).
std::optional<WindowPlace> ReadWindowPlace(const std::string& path, std::string* problem);
// Writes the file (through a file beside it renamed over it, so a run stopped half-way leaves the
// old one); false, with `error` saying why, when it cannot.
bool WriteWindowPlace(const std::string& path, const WindowPlace& place, std::string* error);

// Whether enough of the window's top strip lies on one of the displays (see kOnDisplayMin).
bool OnSomeDisplay(const WindowPlace& place, const std::vector<DisplayArea>& displays);

}  // namespace ringsip::sdl
