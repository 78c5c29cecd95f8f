/*
 * Turns the text values of one stage into a checked record. Load resets the record, reads the
 * values by position and hands each enemy line to createEnemyLine; the small parsers above them
 * return false on bad text and leave their output untouched. The first bad value ends the work,
 * and Fail stores the reason that LoadError returns. A failed Load can leave the record partly
 * filled, so a caller should use it after a success only.
 */
#include "stage/StageInfo.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "core/HelpUtil.h"

namespace {

constexpr size_t kValuesBeforeEnemyLines = 8;  // positions 0..7
// Fixed, whatever EnemyMax is: with one enemy line, positions 9 and 10 still have to be present,
// though unread, for a SpecialInfo to be found here.
constexpr size_t kSpecialInfoPos = 11;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A short printable rendering of a value for a log line.
std::string Quote(std::string_view s) {
  constexpr size_t kMax = 32;
  std::string out = "'";
  for (size_t i = 0; i < s.size() && i < kMax; ++i) {
    // The unsigned cast puts bytes above 0x7F outside the printable range on every platform, so
    // they come out as '?'.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (s.size() > kMax) out += "...";
  out += "'";
  return out;
}

// Drops one leading '+' so from_chars (which takes only '-') reads an explicit sign too.
bool StripPlus(std::string_view& s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // Without this test "+-5" would lose its plus and then be read as -5; a lone "+" is refused as
    // well.
    if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  }
  return true;
}

// Plain decimal integer with an optional sign; spaces around it are allowed.
bool ParseInt(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  bool negative = false;
  size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  // Accumulate as a negative number so that the most negative int fits too.
  constexpr long long kMin = -2147483648LL, kMax = 2147483647LL;
  long long v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 - (c - '0');
    // Checking after every digit also keeps v itself from overflowing on a long run of digits.
    // "2147483648" passes here, since -2147483648 is still in range, and is refused below once its
    // sign is turned.
    if (v < kMin) return false;
  }
  if (!negative) {
    v = -v;
    if (v > kMax) return false;
  }
  out = static_cast<int>(v);
  return true;
}

// Decimal number with '.' as the decimal point; must be finite.
bool ParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  if (s.empty()) return false;
  // Whole degrees are the usual case: short enough to be exact as an int, and an int converts to
  // the same nearest float as the decimal text does.
  const size_t signs = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  const size_t digits = s.size() - signs;
  // Nine digits reach at most 999999999, which fits an int. "-90" has one sign and two digits and
  // takes this path; "22.5" fails the digit test and goes to from_chars.
  bool whole = digits > 0 && digits <= 9;
  for (size_t i = signs; whole && i < s.size(); ++i) whole = s[i] >= '0' && s[i] <= '9';
  if (whole) {
    int v = 0;
    if (!ParseInt(s, v)) return false;
    out = static_cast<float>(v);
    return true;
  }
  if (!StripPlus(s)) return false;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The end test refuses trailing text such as "90x", and isfinite refuses "inf" and "nan", which
  // from_chars accepts as numbers.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly six hexadecimal digits RRGGBB.
bool ParseColour(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  if (s.size() != 6) return false;
  int v = 0;
  for (char c : s) {
    const int d = HexValue(c);
    if (d < 0) return false;
    // "FF8000" becomes 255 * 65536 + 128 * 256 + 0 = 16744448; six digits stay far inside the int
    // range.
    v = v * 16 + d;
  }
  out = v;
  return true;
}

// Upper case only. The letters merely part the numbers; which number means what follows from its
// place in the arc, not from the letter behind it.
bool IsArcSeparator(char c) { return c == 'L' || c == 'D' || c == 'S' || c == 'A'; }

}  // namespace

bool StageInfo::Fail(std::string reason) {
  m_Error = std::move(reason);
  return false;
}

// "2_1L0D2S90A_3L1D4S180A" gives two arcs: Short, RightLoop, Normal speed at 90 degrees, then
// Long, LeftLoop, Veryfast at 180. The '_' is required even without arcs, so an empty line is
// written "0_".
bool StageInfo::createEnemyLine(std::string_view line) {
  m_Error.clear();
  // Pieces at every '_', empty ones kept: piece 0 is the arc count, the rest are arcs; pieces
  // after the counted arcs are not looked at.
  const size_t firstSep = line.find('_');
  if (firstSep == std::string_view::npos) {
    return Fail(fmt::format("enemy line {} has no '_' after the arc count", Quote(line)));
  }
  const std::string_view countText = line.substr(0, firstSep);
  int count = 0;
  if (!ParseInt(countText, count)) return Fail(fmt::format("arc count {} is not a number", Quote(countText)));
  if (count > kMaxEnemiesPerLine) {
    return Fail(fmt::format("{} arcs on one line, at most {} fit", count, kMaxEnemiesPerLine));
  }
  EnemyLineInfo info;
  // The guard matters because a negative count would turn into a huge size_t.
  if (count > 0) info.InfoList.reserve(static_cast<size_t>(count));
  size_t pos = firstSep + 1;  // start of the next arc piece
  bool piecesLeft = true;
  for (int j = 0; j < count; ++j) {
    // "2_1L0D2S90A" stops here at j = 1. By then pos is one past the end of the line, and the
    // substr calls below would throw.
    if (!piecesLeft) return Fail(fmt::format("arc count {} but only {} arc(s) follow", count, j));
    // One pass over the arc up to the next '_': its numbers lie between the letters.
    const size_t arcStart = pos;
    std::string_view nums[4];
    size_t n = 0;
    size_t numStart = pos;
    for (; pos < line.size() && line[pos] != '_'; ++pos) {
      if (IsArcSeparator(line[pos])) {
        // Empty stretches between letters are not counted, so a missing number shows up as n below
        // 4; numbers after the fourth are dropped.
        if (pos > numStart && n < 4) nums[n++] = line.substr(numStart, pos - numStart);
        numStart = pos + 1;
      }
    }
    // Picks up a last number that has no closing letter, as in "1L0D2S90".
    if (pos > numStart && n < 4) nums[n++] = line.substr(numStart, pos - numStart);
    const std::string_view arc = line.substr(arcStart, pos - arcStart);
    piecesLeft = pos < line.size();
    ++pos;  // past the '_'

    if (n < 4) return Fail(fmt::format("arc {} {} has {} of the 4 numbers L, D, S, A", j + 1, Quote(arc), n));
    int length = 0, dir = 0, speed = 0;
    float angle = 0;
    if (!ParseInt(nums[0], length)) return Fail(fmt::format("arc {} length {} is not a number", j + 1, Quote(nums[0])));
    if (!ParseInt(nums[1], dir)) return Fail(fmt::format("arc {} direction {} is not a number", j + 1, Quote(nums[1])));
    if (!ParseInt(nums[2], speed)) return Fail(fmt::format("arc {} speed {} is not a number", j + 1, Quote(nums[2])));
    if (!ParseFloat(nums[3], angle)) return Fail(fmt::format("arc {} angle {} is not a number", j + 1, Quote(nums[3])));
    // Random is the highest value of each of the three enumerations, so it serves as the upper
    // bound that makes the casts below valid.
    if (length < 0 || length > static_cast<int>(EnemyLength::Random)) {
      return Fail(fmt::format("arc {} length {} is outside 0..5", j + 1, length));
    }
    if (dir < 0 || dir > static_cast<int>(EnemyDirection::Random)) {
      return Fail(fmt::format("arc {} direction {} is outside 0..2", j + 1, dir));
    }
    if (speed < 0 || speed > static_cast<int>(EnemySpeed::Random)) {
      return Fail(fmt::format("arc {} speed {} is outside 0..5", j + 1, speed));
    }
    EnemyInfo e;
    e.Length = static_cast<EnemyLength>(length);
    e.Dir = static_cast<EnemyDirection>(dir);
    e.Speed = static_cast<EnemySpeed>(speed);
    e.Angle = angle;
    info.Add(e);
  }
  // The arcs are gathered in a local first, so a failure halfway leaves EnemyList as it was.
  EnemyList.push_back(std::move(info));
  return true;
}

bool StageInfo::Load(const std::vector<std::string_view>& values) {
  GameType = eGameType::def;
  PlayTime = 0;
  RewardCount = 0;
  RollMax = 1;
  EnemyMax = 1;
  SpecialInfo = 0;
  ColorList.clear();
  EnemyList.clear();
  m_Error.clear();

  if (values.empty()) return Fail("no values");

  // Does not check that the position exists, so the caller must have compared values.size() first.
  // Messages count values from 1, hence pos + 1.
  auto readInt = [&](size_t pos, const char* name, int& out) {
    if (ParseInt(values[pos], out)) return true;
    return Fail(fmt::format("{} (value {}) {} is not a number", name, pos + 1, Quote(values[pos])));
  };

  int v = 0;
  if (!readInt(0, "GameType", v)) return false;
  if (v < 0 || v >= static_cast<int>(eGameType::max)) return Fail(fmt::format("GameType {} is outside 0..4", v));
  GameType = static_cast<eGameType>(v);

  // Covers positions 1 to 7, which are read below without a further size test.
  if (values.size() < kValuesBeforeEnemyLines) {
    return Fail(fmt::format("only {} values, a stage needs at least {}", values.size(), kValuesBeforeEnemyLines));
  }

  if (!readInt(1, "PlayTime", v)) return false;
  PlayTime = v < 0 ? 0 : v;

  if (Trim(values[2]).empty()) {
    // On an item stage a blank therefore means item 0, SpeedUp.
    RewardCount = 0;
  } else if (!readInt(2, "RewardCount", RewardCount)) {
    return false;
  }
  // Other stage types accept any int here, since the value is an eItem index on item stages only.
  if (GameType == eGameType::item && (RewardCount < 0 || RewardCount >= static_cast<int>(eItem::Max))) {
    return Fail(fmt::format("RewardCount {} of an item stage is outside 0..3", RewardCount));
  }

  if (!readInt(3, "RollMax", RollMax)) return false;
  if (RollMax < 1 || RollMax > 3) return Fail(fmt::format("RollMax {} is outside 1..3", RollMax));

  ColorList.reserve(3);
  // Three colours are required even when RollMax is 1 or 2.
  for (size_t pos = 4; pos <= 6; ++pos) {
    int rgb = 0;
    if (!ParseColour(values[pos], rgb)) {
      return Fail(fmt::format("colour of ring line {} (value {}) {} is not six hexadecimal digits", pos - 4, pos + 1,
                              Quote(values[pos])));
    }
    ColorList.push_back(HelpUtil::GetColor(rgb));
  }

  if (!readInt(7, "EnemyMax", EnemyMax)) return false;
  if (EnemyMax < 0 || EnemyMax > 3) return Fail(fmt::format("EnemyMax {} is outside 0..3", EnemyMax));
  if (EnemyMax > RollMax) return Fail(fmt::format("EnemyMax {} is above RollMax {}", EnemyMax, RollMax));
  // EnemyMax 2 needs 8 + 2 = 10 values, the enemy lines being at positions 8 and 9.
  const size_t needed = kValuesBeforeEnemyLines + static_cast<size_t>(EnemyMax);
  if (values.size() < needed) {
    return Fail(fmt::format("only {} values, EnemyMax {} needs {}", values.size(), EnemyMax, needed));
  }
  EnemyList.reserve(static_cast<size_t>(EnemyMax));
  for (int k = 0; k < EnemyMax; ++k) {
    const size_t pos = kValuesBeforeEnemyLines + static_cast<size_t>(k);
    if (!createEnemyLine(values[pos])) {
      // The message is built from m_Error before Fail overwrites it, so the arc's own reason
      // survives inside the longer text.
      return Fail(fmt::format("enemy line of ring line {} (value {}): {}", k, pos + 1, m_Error));
    }
  }

  SpecialInfo = 0;
  // A row that ends early or has a blank here is valid and has no pickups.
  if (values.size() > kSpecialInfoPos && !Trim(values[kSpecialInfoPos]).empty()) {
    if (!readInt(kSpecialInfoPos, "SpecialInfo", SpecialInfo)) return false;
    if (SpecialInfo < 0 || SpecialInfo > 5) return Fail(fmt::format("SpecialInfo {} is outside 0..5", SpecialInfo));
  }
  return true;
}
