/*
 * Stateless helpers for logging, re-parenting, weighted picks, colours and number handling. The
 * RandomTable overloads only supply a draw and leave the choice to RandomTablePick, which
 * therefore gives the same index for the same table and draw. The integer helpers compute in a
 * wider type before they go back to int.
 */
#include "core/HelpUtil.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Random.h"

void HelpUtil::Log(std::string_view msg) { eng::Log::Info(msg); }

void HelpUtil::LogRepaired(std::string_view owner, std::string_view key, int loaded, int repaired) {
  eng::Log::Warning(fmt::format("{}: {} {} is out of range, loaded as {}", owner, key, loaded, repaired));
}

void HelpUtil::LogLeftOut(std::string_view owner, std::string_view key, int loaded) {
  eng::Log::Warning(fmt::format("{}: {} {} is out of range, left out", owner, key, loaded));
}

void HelpUtil::SetParent(eng::Transform& t, eng::Transform& p) {
  // The parent is set first, so the position and rotation cleared below are relative to p.
  t.gameObject().SetParent(&p.gameObject());
  t.localPosition = eng::Vec3{};
  t.localRotation = 0;
}

void HelpUtil::SetParent(eng::GameObject& t, eng::GameObject& p) { SetParent(t.transform, p.transform); }

int HelpUtil::RandomTable(std::span<const float> table) { return RandomTable(table, eng::Random::Play()); }

int HelpUtil::RandomTable(std::span<const float> table, eng::Random& rng) {
  // The draw happens even for an empty table so that the sequence of draws does not depend on it.
  float draw = rng.Value();
  return RandomTablePick(table, draw);
}

// Walks the running totals up to sum * draw. For weights {1, 3} and a draw of 0.5 the target is 2:
// the total 1 falls short, 4 reaches it, and the result is 1. A target equal to a total picks that
// index, so {1, 1} with 0.5 gives 0.
int HelpUtil::RandomTablePick(std::span<const float> table, float draw) {
  if (table.empty()) return -1;
  float sum = 0;
  for (float w : table) sum += w;
  const float target = sum * draw;
  float running = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    running += table[i];
    if (target <= running) return static_cast<int>(i);
  }
  // Reached when no total meets the target, for example with positive weights and a draw above 1.
  return static_cast<int>(table.size()) - 1;
}

eng::Color HelpUtil::GetColor(int _color) {
  // Unsigned, so that a negative number shifts in zeros. 0xFF8000 gives red 1, green 128/255 and
  // blue 0.
  const unsigned v = static_cast<unsigned>(_color);
  return eng::Color(static_cast<float>((v >> 16) & 0xFFu) / 255.0f, static_cast<float>((v >> 8) & 0xFFu) / 255.0f,
                    static_cast<float>(v & 0xFFu) / 255.0f, 1.0f);
}

namespace {
unsigned ChannelByte(float c) {
  // NaN compares false both ways and ends up as 0.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  // Truncates: 0.5 becomes 127, written as 7F. The test for 1 and above keeps the result within a
  // byte, which the digit lookup in GetString relies on.
  return static_cast<unsigned>(c * 255.0f);
}
}  // namespace

std::string HelpUtil::GetString(eng::Color _color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned bytes[3] = {ChannelByte(_color.r), ChannelByte(_color.g), ChannelByte(_color.b)};
  std::string out(6, '0');
  for (int i = 0; i < 3; ++i) {
    out[static_cast<size_t>(i) * 2] = kDigits[bytes[i] >> 4];
    out[static_cast<size_t>(i) * 2 + 1] = kDigits[bytes[i] & 0xFu];
  }
  return out;
}

// With a tolerance of 0.1, 1.0 and 1.05 match because 0.9 < 1.05 < 1.1. A tolerance of 0 gives
// false even for equal values, as both bounds are strict.
bool HelpUtil::fEQUAL(float a, float b, float roundingerror) {
  return (a - roundingerror < b) && (b < a + roundingerror);
}

bool HelpUtil::fEQUAL(eng::Vec2 a, eng::Vec2 b, float roundingerror) {
  return fEQUAL(a.x, b.x, roundingerror) && fEQUAL(a.y, b.y, roundingerror);
}

bool HelpUtil::fEQUAL_NOZ(eng::Vec3 a, eng::Vec3 b, float roundingerror) {
  return fEQUAL(a.x, b.x, roundingerror) && fEQUAL(a.y, b.y, roundingerror);
}

int HelpUtil::ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int HelpUtil::CountUpValue(int from, int to, float progress) {
  const double p = std::clamp(static_cast<double>(progress), 0.0, 1.0);
  // From 10 to 20 at 0.25 this is 5 + 7.5 = 12.5, returned as 12.
  return static_cast<int>(p * to + (1.0 - p) * from);
}
