/*
 * Turns a window's position, size and maximised flag into a small key=value text and back, and
 * tests whether the window can still be reached on the current displays. Reading loads the whole
 * file, then parses it strictly: one bad line rejects everything, so a caller gets a complete
 * place or none. Writing formats the text and swaps it in through a temporary file. Failures come
 * back as a message through an optional string pointer, not as exceptions thrown here.
 */
#include "platform/sdl/WindowPlace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ringsip::sdl {
namespace {

// A carriage return is dropped only at the end, so lines saved with CRLF endings parse the same
// although the file is read in binary.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool WholeNumber(std::string_view s, int& out) {
  // from_chars accepts a minus sign but no plus, so a leading plus is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole value must be consumed: "12px" and "12.5" stop early and fail, and a number too big
  // for int fails through ec.
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool YesNo(std::string_view value, bool& out) {
  std::string s(value);
  // tolower is undefined for negative values, hence the cast for bytes above 127.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (std::string_view yes : {"true", "yes", "1"})
    if (s == yes) {
      out = true;
      return true;
    }
  for (std::string_view no : {"false", "no", "0"})
    if (s == no) {
      out = false;
      return true;
    }
  return false;
}

}  // namespace

std::string WindowPlaceText(const WindowPlace& p) {
  char text[256];
  std::snprintf(text, sizeof text,
                "# Ringsip's window as it was when the game last closed\n"
                "[window]\nx=%d\ny=%d\nwidth=%d\nheight=%d\nmaximised=%s\n",
                p.x, p.y, p.w, p.h, p.maximised ? "true" : "false");
  return text;
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text, std::string* problem) {
  WindowPlace p;
  struct Key {
    const char* name;
    int* number;  // null: maximised
    bool seen;
  } keys[] = {{"x", &p.x, false}, {"y", &p.y, false}, {"width", &p.w, false}, {"height", &p.h, false},
              {"maximised", nullptr, false}};
  auto fail = [&](std::string why) -> std::optional<WindowPlace> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  int lineNo = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    // For a last line without a newline this steps past the end of the text, which ends the loop.
    pos = end + 1;
    ++lineNo;
    // Only whole lines are comments: "x=5 # left" fails as a number.
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    const size_t eq = line.find('=');
    const std::string where = "line " + std::to_string(lineNo) + " \"" + std::string(line) + "\"";
    if (eq == std::string_view::npos) return fail(where + " is not key=value");
    const std::string_view name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    for (Key& k : keys) {
      // An unknown name matches no key and falls through without an error.
      if (name != k.name) continue;
      if (k.number ? !WholeNumber(value, *k.number) : !YesNo(value, p.maximised))
        return fail(where + (k.number ? " is not a whole number" : " is not true or false"));
      k.seen = true;
    }
  }
  // Reports the first missing key in table order, so an empty text gives "no x".
  for (const Key& k : keys)
    if (!k.seen) return fail(std::string("no ") + k.name);
  if (p.w < kMinPlaceW || p.h < kMinPlaceH || p.w > kMaxPlaceSize || p.h > kMaxPlaceSize)
    return fail("the size " + std::to_string(p.w) + " x " + std::to_string(p.h) + " is out of range");
  return p;
}

std::optional<WindowPlace> ReadWindowPlace(const std::string& path, std::string* problem) {
  if (problem) problem->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file leaves `problem` empty, which is how a caller tells it from a damaged one.
    if (errno != ENOENT && problem) *problem = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (problem) *problem = "it cannot be read";
    return std::nullopt;
  }
  std::string why;
  auto place = ParseWindowPlace(text.str(), &why);
  if (!place && problem) *problem = why;
  return place;
}

bool WriteWindowPlace(const std::string& path, const WindowPlace& place, std::string* error) {
  const std::string tmp = path + ".new";
  const std::string text = WindowPlaceText(place);
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = ok ? 0 : errno;
  // Buffered bytes may reach the disk only at fclose, so its result counts too, and it must come
  // before the rename. An earlier error is kept.
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    if (f) std::remove(tmp.c_str());
    if (error) *error = std::strerror(err ? err : EIO);
  }
  return ok;
}

bool OnSomeDisplay(const WindowPlace& place, const std::vector<DisplayArea>& displays) {
  // The window's top strip, where it is taken hold of to be moved.
  const long top = place.y, bottom = static_cast<long>(place.y) + std::min(place.h, kOnDisplayMin);
  return std::any_of(displays.begin(), displays.end(), [&](const DisplayArea& d) {
    // Overlap is the nearer end minus the farther start, negative when apart. On a 1920 x 1080
    // display at 0,0, a 540 wide window at x=1856 has 64 across and passes; at y=-33 only 31 rows
    // of its strip show and it fails.
    const long across = std::min<long>(static_cast<long>(place.x) + place.w, static_cast<long>(d.x) + d.w) -
                        std::max<long>(place.x, d.x);
    const long down = std::min<long>(bottom, static_cast<long>(d.y) + d.h) - std::max<long>(top, d.y);
    return across >= kOnDisplayMin && down >= kOnDisplayMin / 2;
  });
}

}  // namespace ringsip::sdl
