// The pictures drawn in code: every name is in the one picture book, for sprites and for world
// drawing, and keeps its handle when registered again; the hundred collectibles all look
// different, an avatar's one fill region (and nothing else) follows the tint, and the pen maps
// shapes correctly through plain, mirrored and stretched placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "art/Pictures.h"
#include "art/ServicePictures.h"
#include "engine/Draw.h"
#include "kit/PictureBook.h"
#include "kit/PicturePen.h"
#include "kit/Sprite.h"

using eng::Color;
using eng::DrawCmd;
using eng::DrawList;
using eng::Vec2;

namespace {

// A command as text: kind, colours and geometry, with its points.
std::string Describe(const DrawList& l, const DrawCmd& c) {
  char buf[256];
  // Colours are rounded to four decimals and geometry to three, so float noise below that seldom
  // shows, while a shift of 0.01 does. Layer and space are not part of the text: two commands that
  // differ only in those read the same.
  std::snprintf(buf, sizeof buf, "%d|%.4f,%.4f,%.4f,%.4f|%.4f,%.4f,%.4f,%.4f|%.3f,%.3f|%.3f,%.3f,%.3f,%.3f|%.3f|%.3f|%d",
                static_cast<int>(c.kind), c.color.r, c.color.g, c.color.b, c.color.a, c.color2.r, c.color2.g,
                c.color2.b, c.color2.a, c.center.x, c.center.y, c.a, c.b, c.c, c.d, c.rotation, c.width,
                static_cast<int>(c.blend));
  std::string s = buf;
  // Polygon and polyline points live in the list's shared array, with the command holding only the
  // first index and a count. That is why the list must be passed along with the command, and why a
  // command is meaningful only with the list it came from. For other kinds the loop ends at once.
  for (uint32_t i = 0; i < c.count && (c.kind == DrawCmd::Kind::Polygon || c.kind == DrawCmd::Kind::Polyline); ++i) {
    const Vec2 p = l.points()[c.first + i];
    std::snprintf(buf, sizeof buf, ";%.3f,%.3f", p.x, p.y);
    s += buf;
  }
  return s;
}

// Draws one picture into a fresh list and returns one text per command, in drawing order, so two
// streams match only when the same commands come in the same order. The default placement scales
// by 100 about the origin: a point at 0.25 reads 25.000, and a difference of 0.0001 in the picture
// still shows as 0.01.
std::vector<std::string> Stream(int picture, Color tint, const eng::Affine2& place = eng::Affine2::TRS({0, 0}, 0, {100, 100})) {
  DrawList l;
  kit::DrawPicture(l, picture, eng::DrawSpace::Interface, 0, place, tint);
  std::vector<std::string> out;
  for (const DrawCmd& c : l.cmds()) out.push_back(Describe(l, c));
  return out;
}

// The newline after each command keeps the boundaries between commands in the joined text. A
// picture without commands gives an empty string, which the distinctness test below uses to catch
// a blank drawing.
std::string Joined(const std::vector<std::string>& s) {
  std::string j;
  for (const auto& x : s) j += x + "\n";
  return j;
}

// The names are written out here rather than taken from the game's own list, so that a name
// dropped or misspelt there is noticed. The total is 12 avatars + 100 collectibles + 50 others =
// 162; a new game picture has to be added here too.
std::vector<std::string> ExpectedNames() {
  std::vector<std::string> n;
  char buf[32];
  // Avatars count from 0 with two digits, collectibles from 1 with three: 7 gives avatar07 in this
  // loop and collect007 in the next.
  for (int i = 0; i < 12; ++i) {
    std::snprintf(buf, sizeof buf, "avatar%02d", i);
    n.push_back(buf);
  }
  for (int i = 1; i <= 100; ++i) {
    std::snprintf(buf, sizeof buf, "collect%03d", i);
    n.push_back(buf);
  }
  for (const char* s :
       {"collect_locked", "letter_J", "letter_A", "letter_C", "letter_K", "letter_P", "letter_O", "letter_T",
        "item_speed", "item_power", "item_stop", "item_bomb", "coin", "gem", "star", "reward_star", "gift",
        "reward_box", "pause", "menu", "lock", "pickup_enemy", "deco_fork1", "deco_cake", "deco_milk", "deco_icecream", "deco_waffle",
        "deco_fork2", "deco_hambuger", "ground0", "ground1", "ground2", "special", "marker", "ui_play", "ui_retry",
        "ui_home", "ui_broken_ring", "ui_sparkle", "ui_star_slot", "ui_gear", "ui_trophy", "ui_podium", "ui_store",
        "ui_album", "ui_check", "ui_flag", "ui_line_speed", "ui_drawin_speed", "ui_hourglass"})
    n.push_back(s);
  return n;
}

// Compares channel by channel with a small tolerance, because tinted colours are float products:
// 0.25 * 0.6 need not equal the literal 0.15 bit for bit.
bool Same(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
         std::fabs(a.a - b.a) < 1e-5f;
}

}  // namespace

// The book filled as the game fills it.
struct PicturesTest : ::testing::Test {
  // The picture book is shared by the whole program, so it is emptied before it is filled.
  // Otherwise pictures left by another test would upset the exact counts checked below.
  void SetUp() override {
    kit::ClearPictures();
    ringsip::RegisterGamePictures();
  }
  // Also drops the service pictures that one of the tests adds on top of the game's.
  void TearDown() override { kit::ClearPictures(); }
  static int Pic(std::string_view name) { return kit::FindPicture(name); }
};

// Checks the book against the list above in both directions, then draws each picture once and
// tries names and handles that must not resolve.
TEST_F(PicturesTest, EveryNameIsInTheBookAndDrawsSomething) {
  const std::vector<std::string> expected = ExpectedNames();
  const auto& names = ringsip::GamePictureNames();
  // Sets ignore order and merge duplicates, so this comparison alone would miss a name listed
  // twice. The size check after it catches that, and the count of the book shows that nothing
  // beyond the list was registered.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), std::set<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(names.size(), expected.size()) << "a name appears twice";
  EXPECT_EQ(kit::PictureCount(), static_cast<int>(expected.size()));

  for (const std::string& n : expected) {
    const int pic = Pic(n);
    // An assertion rather than an expectation, since the lines after it use the handle.
    ASSERT_GE(pic, 0) << n;
    EXPECT_EQ(kit::PictureName(pic), n);
    DrawList l;
    kit::DrawPicture(l, pic, eng::DrawSpace::Interface, 0, eng::Affine2::TRS({360, 640}, 0, {96, 96}), Color::White());
    EXPECT_GE(l.cmds().size(), 1u) << n << " draws nothing";
    for (const DrawCmd& c : l.cmds()) EXPECT_NE(c.kind, DrawCmd::Kind::Text) << n << " needs a font";
  }
  // A sprite takes them by name, into its own space and layer.
  kit::Sprite sprite;
  sprite.layer = 7;
  // The shape is not set beforehand: giving the name must by itself switch the sprite to drawing a
  // picture.
  EXPECT_TRUE(sprite.SetPictureName("collect042"));
  EXPECT_EQ(sprite.shape, kit::Sprite::Shape::Picture);
  EXPECT_EQ(sprite.pictureName(), "collect042");

  // Names and handles not in the book.
  EXPECT_EQ(Pic("collect000"), -1);
  EXPECT_EQ(Pic(""), -1);
  EXPECT_EQ(Pic("ui_menu"), -1) << "the header's menu button shows \"menu\"";
  EXPECT_EQ(kit::PictureName(-1), "");
  // Handles run from 0 to the count less one, so -1 and the count are the nearest invalid ones on
  // either side.
  EXPECT_EQ(kit::PictureName(kit::PictureCount()), "");
  DrawList none;
  kit::DrawWorldPicture(none, -1, 0, {0, 0}, 1, Color::White());
  kit::DrawWorldPicture(none, kit::PictureCount(), 0, {0, 0}, 1, Color::White());
  // Here the handle is good and the fully transparent tint alone must stop the drawing. All three
  // calls share one list, so a single command from any of them fails the check.
  kit::DrawWorldPicture(none, Pic("coin"), 0, {0, 0}, 1, Color::Clear());
  EXPECT_TRUE(none.cmds().empty());
}

// Looks and sprites refer to a picture by its integer handle, so a second registration must reuse
// the old slots. Handles are compared name by name, and the unchanged count shows that no second
// set was appended.
TEST_F(PicturesTest, RegisteringAgainKeepsEveryHandle) {
  std::vector<int> before;
  for (const std::string& n : ringsip::GamePictureNames()) before.push_back(Pic(n));
  ringsip::RegisterGamePictures();
  std::vector<int> after;
  for (const std::string& n : ringsip::GamePictureNames()) after.push_back(Pic(n));
  EXPECT_EQ(after, before);
  EXPECT_EQ(kit::PictureCount(), static_cast<int>(before.size()));
}

// Tests the ranges at their ends: avatars run from 0 to 11, collectibles from 1 to 100, letters
// from 0 to 6, items from 0 to 3, decorations up to 6 and grounds up to 2.
TEST_F(PicturesTest, NameHelpersCoverTheirRangesAndNothingElse) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {ringsip::AvatarPictureName(-1), ""},          {ringsip::AvatarPictureName(0), "avatar00"},
      {ringsip::AvatarPictureName(11), "avatar11"},  {ringsip::AvatarPictureName(12), ""},
      {ringsip::CollectPictureName(0), ""},          {ringsip::CollectPictureName(1), "collect001"},
      {ringsip::CollectPictureName(100), "collect100"}, {ringsip::CollectPictureName(101), ""},
      {std::string(ringsip::LetterPictureName(0)), "letter_J"}, {std::string(ringsip::LetterPictureName(6)), "letter_T"},
      {std::string(ringsip::LetterPictureName(7)), ""}, {std::string(ringsip::ItemPictureName(0)), "item_speed"},
      {std::string(ringsip::ItemPictureName(3)), "item_bomb"}, {std::string(ringsip::ItemPictureName(4)), ""},
      {std::string(ringsip::DecorationPictureName(6)), "deco_hambuger"},
      {std::string(ringsip::DecorationPictureName(-1)), ""},
      {std::string(ringsip::GroundPictureName(2)), "ground2"}, {std::string(ringsip::GroundPictureName(3)), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // Every helper name is a picture.
  for (int i = 0; i < 12; ++i) EXPECT_GE(Pic(ringsip::AvatarPictureName(i)), 0);
  // The table above proves only the spelling at a few indices. These loops tie each index in the
  // range to a picture that is really in the book.
  for (int i = 0; i < 7; ++i) EXPECT_GE(Pic(ringsip::LetterPictureName(i)), 0);
  for (int i = 0; i < 4; ++i) EXPECT_GE(Pic(ringsip::ItemPictureName(i)), 0);
  for (int i = 0; i < 7; ++i) EXPECT_GE(Pic(ringsip::DecorationPictureName(i)), 0);
  for (int i = 0; i < 3; ++i) EXPECT_GE(Pic(ringsip::GroundPictureName(i)), 0);
}

// Turns each drawing into text under the same placement and tint and puts it in a set, which
// covers all 100 * 99 / 2 = 4950 pairs with one insertion per picture.
TEST_F(PicturesTest, TheHundredCollectiblesArePairwiseDistinct) {
  std::set<std::string> seen;
  // The locked picture is kept out of the set and compared separately, so that the final size can
  // be exactly 100.
  const std::string locked = Joined(Stream(Pic("collect_locked"), Color::White()));
  for (int id = 1; id <= 100; ++id) {
    const std::string s = Joined(Stream(Pic(ringsip::CollectPictureName(id)), Color::White()));
    ASSERT_FALSE(s.empty()) << id;
    // The insertion reports false when an equal text is already there. As this is an expectation,
    // the loop goes on and names each duplicate.
    EXPECT_TRUE(seen.insert(s).second) << "collect" << id << " looks like an earlier one";
    EXPECT_NE(s, locked) << id;
  }
  EXPECT_EQ(seen.size(), 100u);
}

// The game-service screens' medals: one per achievement, no two alike, each greyed out by a grey
// tint like every picture that multiplies by it.
TEST_F(PicturesTest, TheAchievementMedalsArePairwiseDistinctAndTakeTheTint) {
  // These pictures are not part of the game's registration done in SetUp, so the test has to add
  // them itself.
  ringsip::RegisterServicePictures();
  std::set<std::string> seen;
  int medals = 0;
  for (std::string_view name : ringsip::ServicePictureNames()) {
    SCOPED_TRACE(std::string(name));
    ASSERT_GE(Pic(name), 0);
    const std::vector<std::string> plain = Stream(Pic(name), Color::White());
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(seen.insert(Joined(plain)).second) << "looks like an earlier one";
    // Grey at full alpha changes only the colour channels, so a picture made wholly of fixed
    // colours would give the same text twice and fail here.
    EXPECT_NE(Joined(Stream(Pic(name), Color(0.5f, 0.5f, 0.5f, 1))), Joined(plain));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. Other service pictures are still checked for distinctness but are not counted as
    // medals.
    if (name.rfind("ach_", 0) == 0) ++medals;
  }
  // The loop cannot notice a medal that is missing from the list of names; the fixed count does.
  EXPECT_EQ(medals, 35);
  const int before = kit::PictureCount();
  ringsip::RegisterServicePictures();
  EXPECT_EQ(kit::PictureCount(), before) << "registering again adds nothing";
}

TEST_F(PicturesTest, AnAvatarsOneFillRegionAloneFollowsTheTint) {
  // The two tints differ in red, green and blue, so a region that follows the tint must change.
  // Both are opaque on purpose: alpha reaches the fixed parts as well, and unequal alphas would
  // make them look changed.
  const Color a{1, 0, 0, 1}, b{0, 0.5f, 1, 1};
  for (int id = 0; id < ringsip::kAvatarPictureCount; ++id) {
    const int pic = Pic(ringsip::AvatarPictureName(id));
    DrawList la, lb;
    const eng::Affine2 place = eng::Affine2::TRS({0, 0}, 0, {100, 100});
    kit::DrawPicture(la, pic, eng::DrawSpace::Interface, 0, place, a);
    kit::DrawPicture(lb, pic, eng::DrawSpace::Interface, 0, place, b);
    // The commands are compared index by index below, so the two lists must have the same length.
    ASSERT_EQ(la.cmds().size(), lb.cmds().size()) << id;
    int changed = 0;
    for (size_t i = 0; i < la.cmds().size(); ++i) {
      const DrawCmd& ca = la.cmds()[i];
      const DrawCmd& cb = lb.cmds()[i];
      // An unchanged command is a fixed part. It must not happen to have tint a's colour, since it
      // would then pass for the fill while ignoring the tint.
      if (Describe(la, ca) == Describe(lb, cb)) {
        EXPECT_FALSE(Same(ca.color, a)) << "avatar " << id << " command " << i << " has the tint without following it";
        continue;
      }
      ++changed;
      EXPECT_TRUE(Same(ca.color, a) && Same(cb.color, b)) << "avatar " << id << " command " << i;
      // Only the colour differs: same shape, same place.
      DrawCmd cc = cb;
      // Only the main colour is borrowed, so a second colour that changed would still show. The
      // copy keeps its point range, which is why it is described with lb, the list it came from.
      cc.color = ca.color;
      EXPECT_EQ(Describe(la, ca), Describe(lb, cc)) << "avatar " << id << " command " << i;
    }
    EXPECT_EQ(changed, 1) << "avatar " << id << " should have exactly one fill region";

    // The tint's alpha fades the fixed parts too.
    DrawList half;
    // Same colour as b at half its alpha, so each command should have half the alpha it had in lb:
    // a part drawn at 0.8 there is expected at 0.4 here.
    kit::DrawPicture(half, pic, eng::DrawSpace::Interface, 0, place, {b.r, b.g, b.b, 0.5f});
    ASSERT_EQ(half.cmds().size(), lb.cmds().size());
    for (size_t i = 0; i < half.cmds().size(); ++i)
      EXPECT_NEAR(half.cmds()[i].color.a, lb.cmds()[i].color.a * 0.5f, 1e-5f) << "avatar " << id << " command " << i;
  }
}

TEST_F(PicturesTest, OtherPicturesMultiplyTheirColoursByTheTint) {
  for (const char* name : {"coin", "letter_K", "collect017", "item_bomb"}) {
    DrawList white, grey;
    const int pic = Pic(name);
    const eng::Affine2 place = eng::Affine2::TRS({0, 0}, 0, {64, 64});
    kit::DrawPicture(white, pic, eng::DrawSpace::Interface, 0, place, Color::White());
    // The alpha factor differs from the colour factor, so a mix-up of the two would show: a
    // channel of 0.6 becomes 0.3, while an alpha of 1 becomes 0.8.
    kit::DrawPicture(grey, pic, eng::DrawSpace::Interface, 0, place, {0.5f, 0.5f, 0.5f, 0.8f});
    ASSERT_EQ(white.cmds().size(), grey.cmds().size()) << name;
    for (size_t i = 0; i < white.cmds().size(); ++i) {
      const Color w = white.cmds()[i].color, g = grey.cmds()[i].color;
      EXPECT_TRUE(Same(g, {w.r * 0.5f, w.g * 0.5f, w.b * 0.5f, w.a * 0.8f})) << name << " command " << i;
    }
  }
}

// ---- the pen ----

namespace {

struct PenFixture : ::testing::Test {
  DrawList l;
  // For tests that expect exactly one command. The reference points into the list, so it must be
  // used before the list is cleared or drawn into again.
  const DrawCmd& Only() {
    EXPECT_EQ(l.cmds().size(), 1u);
    return l.cmds().front();
  }
  // Brings an angle into 0 to 360 so that equal directions compare equal. The remainder keeps the
  // sign of its input, hence the correction: -90 becomes 270, and 450 becomes 90.
  static float Wrap(float deg) {
    float d = std::fmod(deg, 360.0f);
    return d < 0 ? d + 360 : d;
  }
};

}  // namespace

TEST_F(PenFixture, APlainPlacementKeepsShapesAndScalesThem) {
  kit::PicturePen pen(l, eng::Affine2::TRS({100, 200}, 0, {80, 80}), eng::DrawSpace::Interface, 3,
                          Color::White());
  // Scaled by 80 and moved to (100, 200), the centre lands at x = 100 + 0.25 * 80 = 120 and the
  // radius becomes 0.1 * 80 = 8.
  pen.Circle({0.25f, 0}, 0.1f, Color::Hex(0x3DDCFF));
  const DrawCmd& c = Only();
  EXPECT_EQ(c.kind, DrawCmd::Kind::Circle);
  EXPECT_EQ(c.layer, 3);
  EXPECT_NEAR(c.center.x, 120, 1e-4f);
  EXPECT_NEAR(c.center.y, 200, 1e-4f);
  EXPECT_NEAR(c.a, 8, 1e-4f);
}

TEST_F(PenFixture, TheWorldsMirrorTurnsAnglesTheOtherWay) {
  // On the play plane the picture's "down" is the world's -y: a quarter ring from the picture's
  // right to its bottom is the world's quarter from -90 to 0 degrees, and a box turned 30 degrees
  // clockwise as seen stays turned clockwise as seen, which is -30 in the world.
  kit::PicturePen pen(l, kit::WorldPicturePlace({5, 5}, {2, 2}, 0), eng::DrawSpace::World, 0, Color::White());
  pen.Ring({0, 0}, 0.2f, 0.4f, 0, 90, Color::White());
  pen.Rect({0, 0.25f}, {0.2f, 0.1f}, 0.02f, Color::White(), Color::Clear(), 0, 30);
  ASSERT_EQ(l.cmds().size(), 2u);
  const DrawCmd& ring = l.cmds()[0];
  EXPECT_EQ(ring.kind, DrawCmd::Kind::Sector);
  // Mirrored, 0 to 90 becomes 0 to -90. The sweep stays positive, so the sector has to start at
  // the old end, -90, which wraps to 270. The radii only scale by 2: 0.2 and 0.4 become 0.4 and
  // 0.8.
  EXPECT_NEAR(Wrap(ring.c), 270, 1e-3f);
  EXPECT_NEAR(ring.d, 90, 1e-3f);
  EXPECT_NEAR(ring.a, 0.4f, 1e-4f);
  EXPECT_NEAR(ring.b, 0.8f, 1e-4f);
  const DrawCmd& box = l.cmds()[1];
  // The offset of 0.25 scales to 0.5 and the mirror turns it downwards: 5 - 0.5 = 4.5.
  EXPECT_NEAR(box.center.y, 4.5f, 1e-4f);  // below the centre in the world
  EXPECT_NEAR(Wrap(box.rotation), 330, 1e-3f);
}

TEST_F(PenFixture, AStretchedPlacementTurnsRoundShapesIntoPolygonsThatShowTheStretch) {
  // With unequal scales a circle becomes an ellipse, which a single radius cannot describe, so the
  // pen has to fall back to points.
  kit::PicturePen pen(l, eng::Affine2::TRS({0, 0}, 0, {210, 100}), eng::DrawSpace::Interface, 0, Color::White());
  pen.Circle({0, 0}, 0.5f, Color::White());
  const DrawCmd& c = Only();
  ASSERT_EQ(c.kind, DrawCmd::Kind::Polygon);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (uint32_t i = 0; i < c.count; ++i) {
    const Vec2 p = l.points()[c.first + i];
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // Radius 0.5 spans the whole unit, giving 210 by 100. The tolerance of 1 allows for the corners
  // of the polygon missing the outermost points of the curve.
  EXPECT_NEAR(maxX - minX, 210, 1.0f);
  EXPECT_NEAR(maxY - minY, 100, 1.0f);

  l.Clear();
  pen.Ring({0, 0}, 0.2f, 0.4f, 0, 360, Color::White());
  pen.Rect({0, 0}, {0.4f, 0.2f}, 0.05f, Color::White());
  for (const DrawCmd& k : l.cmds()) EXPECT_EQ(k.kind, DrawCmd::Kind::Polygon);
  // Two shapes were drawn, so more than two commands means that at least one was cut into pieces.
  EXPECT_GT(l.cmds().size(), 2u);
}

TEST_F(PenFixture, TintModesAndTheFillColour) {
  const Color tint{0.2f, 0.4f, 0.6f, 0.5f};
  kit::PicturePen pen(l, eng::Affine2::TRS({0, 0}, 0, {10, 10}), eng::DrawSpace::Interface, 0, tint);
  const Color own{1, 0.5f, 0.25f, 0.8f};
  // The default mode multiplies each channel, alpha included: 1 * 0.2, 0.5 * 0.4, 0.25 * 0.6 and
  // 0.8 * 0.5. The fill colour is a placeholder that resolves to the tint itself in both modes.
  EXPECT_TRUE(Same(pen.Resolve(own), {0.2f, 0.2f, 0.15f, 0.4f}));
  EXPECT_TRUE(Same(pen.Resolve(kit::PicturePen::kFill), tint));
  pen.SetTintMode(kit::PicturePen::TintMode::FillRegion);
  // In this mode a picture's own colours stay as they are and only the alpha is multiplied, 0.8 *
  // 0.5 = 0.4.
  EXPECT_TRUE(Same(pen.Resolve(own), {1, 0.5f, 0.25f, 0.4f}));
  EXPECT_TRUE(Same(pen.Resolve(kit::PicturePen::kFill), tint));
}

TEST_F(PenFixture, StarsAreConvexPiecesAndLongInputIsCut) {
  kit::PicturePen pen(l, eng::Affine2::TRS({0, 0}, 0, {10, 10}), eng::DrawSpace::Interface, 0, Color::White());
  // A star's outline bends inwards between its tips, so it cannot be one convex polygon. With y
  // pointing down, the start angle of -90 puts the first tip at the top.
  pen.Star({0, 0}, 0.5f, 0.2f, 5, -90, Color::White());
  ASSERT_EQ(l.cmds().size(), 6u);  // the centre and five tips
  for (const DrawCmd& c : l.cmds()) EXPECT_EQ(c.kind, DrawCmd::Kind::Polygon);

  l.Clear();
  std::vector<Vec2> many(500);
  // 500 steps of 0.0126 radians make about 6.3, roughly one full turn, so the input is a plausible
  // outline of radius 0.4.
  for (size_t i = 0; i < many.size(); ++i) many[i] = {std::cos(i * 0.0126f) * 0.4f, std::sin(i * 0.0126f) * 0.4f};
  pen.Poly(many.data(), static_cast<int>(many.size()), Color::White());
  pen.Line(many.data(), static_cast<int>(many.size()), 0.01f, Color::White());
  // Input that is too long is shortened, not spread over several commands: each call still yields
  // one, with at most kMaxPoints points.
  ASSERT_EQ(l.cmds().size(), 2u);
  for (const DrawCmd& c : l.cmds()) EXPECT_LE(c.count, static_cast<uint32_t>(kit::PicturePen::kMaxPoints));
}
