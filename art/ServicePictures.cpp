/*
 * Draws a family of medals and one plain arrow from shapes, and puts them in the kit's picture
 * book under their names. A single table, built once on first use, drives the medals: each row
 * holds a name, a sign, a colour and a rank. Registration pairs each name with its row index, and
 * the medal painter uses that index to find the row again, so names and rows must stay in the same
 * order. The painter lays down the disc first, then the sign, then the rank pips, because later
 * shapes cover earlier ones.
 */
#include "art/ServicePictures.h"

#include <array>
#include <cmath>
#include <string>

#include "kit/PictureBook.h"
#include "kit/PicturePen.h"

namespace ringsip {
namespace {

using C = eng::Color;
using V = eng::Vec2;
using Pen = kit::PicturePen;

constexpr C H(unsigned rgb, float a = 1) { return C::Hex(rgb, a); }
constexpr C kWhite = H(0xFFFFFF);
constexpr C kInk = H(0x2A1F4A);
constexpr C kGold = H(0xFFD23F);
constexpr C kRed = H(0xFF3B5C);
constexpr C kGem = H(0x3DDCFF);

// The sign in the middle of a medal.
enum class Sign { Find, Album, Stars, Broken, Reach, Hourglass, Crown, Bolt, Fist, Clock, Bomb, Lock };

// One row of the medal table. PaintSign reads count only for Stars and Crown; the other signs
// carry 1 there. colour is 0xRRGGBB and is turned into the disc's shades in PaintMedal.
struct Medal {
  const char* name;  // the constant's name without "achievement_"
  Sign sign;
  int count;   // stars, crowns
  int rank;    // 1.. within a family of ranks; 0 for a single achievement
  unsigned colour;
};

// Rank colours: bronze, silver, gold, and violet for the last of a family of four.
constexpr unsigned kRanks[4] = {0xD9894F, 0xA7AEC2, 0xF2B01E, 0x7A5CFF};
// r counts from 1; 0 would index before the table. Ranks 1 to 3 take the first three colours
// whatever the family's size, so 3 of 3 is gold, 3 of 4 is gold too, and only 4 of 4 is violet.
unsigned Rank(int r, int of) { return r == of && of == 4 ? kRanks[3] : kRanks[(r - 1) % 3]; }

// The rows are written through a running index with no bounds check, so the array size must equal
// the number of rows added: 14 up to the jackpots, 16 for the four item families and 5 closed ones
// make 35. A size left too large would leave rows with a null name, which ServicePictureNames
// would then append to a string.
const std::array<Medal, 35>& Medals() {
  static const std::array<Medal, 35> m = [] {
    std::array<Medal, 35> a{};
    int i = 0;
    auto one = [&](const char* n, Sign s, int count, unsigned colour) { a[i++] = {n, s, count, 0, colour}; };
    auto ranked = [&](const char* n, Sign s, int r, int of) { a[i++] = {n, s, 1, r, Rank(r, of)}; };
    one("first_collection", Sign::Find, 1, 0x2EB67D);
    one("master_of_collecting", Sign::Album, 1, 0x6C63FF);
    one("excellent_award", Sign::Stars, 3, 0xF2B01E);
    one("so_so_award", Sign::Stars, 2, 0x3DA5FF);
    one("its_a_shame_award", Sign::Stars, 1, 0xFF8A3D);
    one("its_okay_if_you_fail", Sign::Broken, 1, 0xFF6F91);
    ranked("find_master", Sign::Reach, 1, 3);
    ranked("find_champions", Sign::Reach, 2, 3);
    ranked("lord_of_the_finder", Sign::Reach, 3, 3);
    ranked("im_time_traveler", Sign::Hourglass, 1, 3);
    ranked("im_time_traveler_2", Sign::Hourglass, 2, 3);
    ranked("im_time_traveler_3", Sign::Hourglass, 3, 3);
    one("the_first_jackpot", Sign::Crown, 1, 0xE0A100);
    one("twice_jackpots", Sign::Crown, 2, 0xC2410C);
    const char* speed[4] = {"users_of_speedup_items", "master_using_speedup_items", "a_lord_of_using_speedup_items",
                            "an_eternal_companion_of_speedup_items"};
    const char* power[4] = {"users_of_powerup_items", "a_master_of_using_powerup_items",
                            "a_lord_of_using_powerup_items", "an_eternal_companion_of_powerup_items"};
    const char* stop[4] = {"users_of_stoptime_items", "a_master_of_using_stoptime_items",
                           "a_lord_of_using_stoptime_items", "an_eternal_companion_of_stoptime_items"};
    const char* bomb[4] = {"users_of_bomb_items", "a_master_of_using_bomb__items", "a_lord_of_using_bomb__items",
                           "an_eternal_companion_of_bomb_items"};
    for (int r = 1; r <= 4; ++r) ranked(speed[r - 1], Sign::Bolt, r, 4);
    for (int r = 1; r <= 4; ++r) ranked(power[r - 1], Sign::Fist, r, 4);
    for (int r = 1; r <= 4; ++r) ranked(stop[r - 1], Sign::Clock, r, 4);
    for (int r = 1; r <= 4; ++r) ranked(bomb[r - 1], Sign::Bomb, r, 4);
    const char* closed[5] = {"its_a_closed_achievement_1", "its_a_closed_achievement_2", "its_a_closed_achievement_3",
                             "its_a_closed_achievement_4", "its_a_closed_achievement_5"};
    // These bypass ranked() because they share one grey-violet colour at each rank; the rank still
    // gives them 1 to 5 pips.
    for (int r = 1; r <= 5; ++r) a[i++] = {closed[r - 1], Sign::Lock, 1, r, 0x5B5680};
    return a;
  }();
  return m;
}

// Unit vector for an angle in degrees. With y pointing down, 90 is the bottom and angles grow
// clockwise on screen.
V Dir(float deg) { return {std::cos(deg * eng::kDeg2Rad), std::sin(deg * eng::kDeg2Rad)}; }

void Stars(Pen& p, int n) {
  const float r = n == 1 ? 0.2f : n == 2 ? 0.15f : 0.13f;
  for (int k = 0; k < n; ++k) {
    const float x = (static_cast<float>(k) - (n - 1) * 0.5f) * r * 1.9f;
    const float y = n == 3 && k == 1 ? -0.05f : 0.0f;
    p.Star({x, y}, r, r * 0.45f, 5, -90, kWhite);
  }
}

// Lays out one full-size crown or two at 0.72 scale. The offsets tell only the first crown from
// the rest, so a third would land exactly on the second. The second sits higher and to the right,
// and overlaps the first.
void Crowns(Pen& p, int n) {
  for (int k = 0; k < n; ++k) {
    const float s = n == 1 ? 1.0f : 0.72f;
    const V o{n == 1 ? 0.0f : (k == 0 ? -0.12f : 0.12f), n == 1 ? 0.02f : (k == 0 ? 0.05f : -0.04f)};
    // Maps a point of the full-size crown to this one: scale, then shift. For the first of two,
    // (0.22, -0.1) becomes about (0.038, -0.022).
    auto at = [&](float x, float y) { return V{o.x + x * s, o.y + y * s}; };
    p.Poly({at(-0.2f, 0.12f), at(-0.22f, -0.1f), at(-0.1f, 0.0f), at(0, -0.16f), at(0.1f, 0.0f), at(0.22f, -0.1f),
            at(0.2f, 0.12f)},
           kGold);
    p.Rect(at(0, 0.13f), {0.4f * s, 0.05f * s}, 0.02f, kGold);
    p.Circle(at(0, -0.17f), 0.03f * s, kWhite);
  }
}

void PaintSign(Pen& p, const Medal& m) {
  switch (m.sign) {
    case Sign::Find:  // one collectible: a cut gem with a glint
      p.Poly({{-0.2f, -0.06f}, {-0.1f, -0.17f}, {0.1f, -0.17f}, {0.2f, -0.06f}, {0, 0.2f}}, kGem);
      // The darker lower facet repeats the gem's bottom three corners, so it must follow the whole
      // gem to show.
      p.Poly({{-0.2f, -0.06f}, {0.2f, -0.06f}, {0, 0.2f}}, H(0x1FA8D6));
      p.Star({0.14f, -0.17f}, 0.07f, 0.025f, 4, -90, kWhite);
      break;
    case Sign::Album:  // the open album with its star
      p.Rect({-0.1f, 0}, {0.19f, 0.3f}, 0.03f, kWhite);
      p.Rect({0.1f, 0}, {0.19f, 0.3f}, 0.03f, H(0xE4E0F5));
      p.Star({0.1f, 0}, 0.07f, 0.03f, 5, -90, H(0x6C63FF));
      break;
    case Sign::Stars:
      Stars(p, m.count);
      break;
    case Sign::Broken:  // a ring with a piece out of it
      p.Ring({0, 0.01f}, 0.12f, 0.2f, -50, 300, kWhite);
      p.Rect({0.12f, -0.17f}, {0.1f, 0.05f}, 0.02f, kInk, {}, 0, 40);
      break;
    case Sign::Reach:  // the straw reaching up to its ring
      p.Ring({0, -0.06f}, 0.1f, 0.16f, 0, 360, kWhite);
      p.Line({{0, 0.22f}, {0, -0.02f}}, 0.06f, H(0xFFFFFF, 0.85f));
      p.Circle({0, 0.22f}, 0.06f, kInk);
      break;
    case Sign::Hourglass:
      p.Rect({0, -0.2f}, {0.32f, 0.05f}, 0.02f, kWhite);
      p.Rect({0, 0.2f}, {0.32f, 0.05f}, 0.02f, kWhite);
      p.Poly({{-0.12f, -0.17f}, {0.12f, -0.17f}, {0.02f, 0}, {-0.02f, 0}}, H(0xFFFFFF, 0.85f));
      p.Poly({{-0.02f, 0}, {0.02f, 0}, {0.12f, 0.17f}, {-0.12f, 0.17f}}, H(0xFFFFFF, 0.85f));
      p.Poly({{-0.08f, 0.17f}, {0.08f, 0.17f}, {0, 0.08f}}, kGold);
      break;
    case Sign::Crown:
      Crowns(p, m.count);
      break;
    case Sign::Bolt:
      // Two slim triangles, one pointing up and one down, overlap around the centre to form the
      // zigzag.
      p.Poly({{0.06f, -0.24f}, {-0.14f, 0.04f}, {-0.01f, 0.04f}}, kWhite);
      p.Poly({{0.01f, -0.04f}, {0.14f, -0.04f}, {-0.06f, 0.24f}}, kWhite);
      break;
    case Sign::Fist:  // a burst of power
      p.Star({0, 0}, 0.22f, 0.11f, 8, -90, kWhite);
      p.Circle({0, 0}, 0.08f, kGold);
      break;
    case Sign::Clock:
      p.Circle({0, 0.01f}, 0.19f, kWhite);
      p.Line({{0, 0.01f}, {0, -0.11f}}, 0.04f, kInk);
      p.Line({{0, 0.01f}, {0.08f, 0.05f}}, 0.04f, kInk);
      p.Rect({0, -0.21f}, {0.08f, 0.05f}, 0.015f, kWhite);
      break;
    case Sign::Bomb:
      p.Circle({-0.03f, 0.04f}, 0.17f, kInk);
      p.Circle({-0.09f, -0.02f}, 0.04f, H(0xFFFFFF, 0.5f));
      p.Line({{0.08f, -0.09f}, {0.14f, -0.17f}}, 0.04f, H(0xC9A46B));
      p.Star({0.16f, -0.2f}, 0.07f, 0.03f, 6, -90, kRed);
      break;
    case Sign::Lock:
      // Starting at 180 and sweeping 180 degrees gives the upper half circle, as y points down.
      p.Arc({0, -0.05f}, 0.1f, 180, 180, 0.05f, kWhite);
      p.Rect({0, 0.07f}, {0.3f, 0.22f}, 0.04f, kWhite);
      p.Circle({0, 0.05f}, 0.035f, kInk);
      p.Rect({0, 0.1f}, {0.025f, 0.07f}, 0.01f, kInk);
      break;
  }
}

// index is a row of Medals(), 0 to 34, and is not checked here.
void PaintMedal(Pen& p, int index) {
  const Medal& m = Medals()[static_cast<size_t>(index)];
  const C base = H(m.colour);
  const C dark = {base.r * 0.72f, base.g * 0.72f, base.b * 0.72f, 1};
  // A scalloped rim, the disc and a lighter inner face.
  p.Star({0, 0}, 0.5f, 0.44f, 16, -90, dark);
  p.Circle({0, 0}, 0.42f, base);
  // Mixes 12% white into the base. A full channel stays at 0.88 + 0.12 = 1, so nothing goes over
  // range.
  p.Circle({0, 0}, 0.34f, {base.r * 0.88f + 0.12f, base.g * 0.88f + 0.12f, base.b * 0.88f + 0.12f, 1});
  p.Arc({0, 0}, 0.38f, 200, 70, 0.03f, H(0xFFFFFF, 0.55f));
  PaintSign(p, m);
  // The rank: pips along the bottom of the rim.
  if (m.rank > 0) {
    for (int k = 0; k < m.rank; ++k) {
      // Spreads the pips 16 degrees apart, centred on 90, the bottom. Rank 2 gives 82 and 98; rank
      // 5 gives 58 to 122. At radius 0.38 neighbours are about 0.106 apart, just over the 0.09 pip
      // diameter, so a tighter step would make them touch.
      const float deg = 90 + (static_cast<float>(k) - (m.rank - 1) * 0.5f) * 16;
      p.Circle(Dir(deg) * 0.38f, 0.045f, kWhite, dark, 0.015f);
    }
  }
}

// The unused int keeps the same signature as PaintMedal, since both are passed to RegisterPicture.
void PaintArrow(Pen& p, int) {
  p.Line({{-0.15f, -0.3f}, {0.15f, 0}, {-0.15f, 0.3f}}, 0.14f, kWhite);
}

}  // namespace

// The medal names come first, in table order, and the arrow last, so that index i names row i. The
// views point into a static vector of strings and are taken only once it is full, because growth
// could move the strings; it must never be changed afterwards.
const std::vector<std::string_view>& ServicePictureNames() {
  static const std::vector<std::string_view> names = [] {
    static std::vector<std::string> owned;
    owned.reserve(Medals().size());
    for (const Medal& m : Medals()) owned.push_back(std::string("ach_") + m.name);
    std::vector<std::string_view> n(owned.begin(), owned.end());
    n.push_back("gs_arrow");
    return n;
  }();
  return names;
}

// Loops over the medals rather than the names, since the last name belongs to the arrow, which has
// its own painter.
void RegisterServicePictures() {
  const std::vector<std::string_view>& names = ServicePictureNames();
  for (size_t i = 0; i < Medals().size(); ++i) kit::RegisterPicture(names[i], PaintMedal, static_cast<int>(i));
  kit::RegisterPicture("gs_arrow", PaintArrow);
}

}  // namespace ringsip
