#pragma once
// Small shared helpers: the program log, re-parenting, a weighted random pick, hexadecimal
// colours, float comparison with a tolerance, and int sums that saturate instead of wrapping.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace eng {
class GameObject;
class Random;
class Transform;
}  // namespace eng

class HelpUtil {
 public:
  HelpUtil() = delete;

  // Writes msg to the program log (info level).
  static void Log(std::string_view msg);
  // The one warning line for a saved value that was outside its range and has been repaired as it
  // was read: "Profile: NowStage 99 is out of range, loaded as 49".
  static void LogRepaired(std::string_view owner, std::string_view key, int loaded, int repaired);
  // The same for a saved entry that is left out: "Collection: c_4 150 is out of range, left out".
  static void LogLeftOut(std::string_view owner, std::string_view key, int loaded);

  // Makes p the parent of t, then puts t at p's origin with no rotation of its own.
  static void SetParent(eng::Transform& t, eng::Transform& p);
  static void SetParent(eng::GameObject& t, eng::GameObject& p);

  // Weighted random index into table (non-negative weights), drawn from the engine's generator.
  // An empty table draws once and gives -1.
  static int RandomTable(std::span<const float> table);
  static int RandomTable(std::span<const float> table, eng::Random& rng);
  // The pick itself for a draw in [0, 1]: the first index whose running total reaches
  // sum * draw, else the last index; -1 for an empty table.
  static int RandomTablePick(std::span<const float> table, float draw);

  // Colour from a number whose hexadecimal digits are RRGGBB; alpha 1, bits above 23 ignored.
  static eng::Color GetColor(int _color);
  // Six upper-case hexadecimal digits RRGGBB; channels clamped to 0..1, alpha not written.
  static std::string GetString(eng::Color _color);

  // a - roundingerror < b < a + roundingerror (both bounds strict).
  static bool fEQUAL(float a, float b, float roundingerror);
  // The float test on x and on y.
  static bool fEQUAL(eng::Vec2 a, eng::Vec2 b, float roundingerror);
  // The float test on x and on y; z is ignored.
  static bool fEQUAL_NOZ(eng::Vec3 a, eng::Vec3 b, float roundingerror);

  // v held within the int range.
  static int ClampToInt(int64_t v);
  // a + b held within the int range.
  static int AddSaturated(int a, int b) { return ClampToInt(static_cast<int64_t>(a) + b); }
  // The value of a count-up from `from` to `to` at `progress` (held in 0..1): progress * to +
  // (1 - progress) * from, truncated toward zero. Counted in double, which holds every int
  // exactly, so a progress of 1 gives `to` itself however large it is.
  static int CountUpValue(int from, int to, float progress);
};
