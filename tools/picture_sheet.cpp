// Contact sheets of the game's pictures and previews of the dressed play field, as PNG files, drawn
// by the desktop renderer on SDL's offscreen driver (no display needed).
//
//   picture_sheet [output dir]        (default: ./picture_sheets)
//
// Writes avatars.png, collectibles.png, icons.png, and the play-field previews.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "harness/AutoPlay.h"
#include "art/Pictures.h"
#include "kit/PictureBook.h"
#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "look/PlayFieldLook.h"
#include "engine/Draw.h"
#include "engine/InputLog.h"
#include "platform/sdl/SdlPlatform.h"
#include "core/UserInfo.h"
#include "engine/Prefs.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageMgr.h"

namespace {

using eng::Color;
using eng::DrawList;
using eng::DrawSpace;
using eng::Vec2;

// Shoot paints these behind the three sheets. The play-field previews go through ShootField, which
// draws no gradient.
constexpr Color kTop = Color::Hex(0x1B1640), kBottom = Color::Hex(0x3A2C6E);

// Ring colours the avatars are shown in, next to their resting colour.
constexpr Color kRest = Color::Hex(0xE9E4FF);
// AvatarSheet picks from these with a remainder by 4, so adding a colour means changing that
// remainder as well.
constexpr Color kRingColours[4] = {Color::Hex(0xFF5A7A), Color::Hex(0x3DDCFF), Color::Hex(0xFFD23F),
                                   Color::Hex(0x5BD66B)};

// Captions pass 5 where the backings behind the pictures pass 0 and the pictures pass 1.
void Caption(DrawList& l, Vec2 at, const std::string& text, float size = 16) {
  l.Text(DrawSpace::Interface, 5, at, text, size, Color(1, 1, 1, 0.75f));
}

// The name is looked up at each draw, so main has to call RegisterGamePictures before the first
// sheet is shot.
void Picture(DrawList& l, const std::string& name, Vec2 at, float size, Color tint = Color::White()) {
  kit::DrawInterfacePicture(l, kit::FindPicture(name), 1, at, size, tint);
}

// Runs one sheet: the gradient goes down first, then `draw` adds the sheet's content to the same
// frame. The result is printed and also handed back, so main can fold it into the exit code.
bool Shoot(ringsip::sdl::SdlPlatform& platform, const std::string& path, const std::function<void(DrawList&)>& draw) {
  platform.RenderFrame([&](DrawList& l) {
    platform.renderer().FillVerticalGradient(kTop, kBottom);
    draw(l);
  });
  // Taken only after RenderFrame has returned, when the frame's list is complete.
  const bool ok = platform.Screenshot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// Each avatar fills two neighbouring columns, first in the resting colour and then in one ring
// colour. Avatar 7, for example, has half 1 and row 1, so it stands at x = 450 and x = 630 on y =
// 310, the second time in kRingColours[(7 + 1) % 4], the first entry.
void AvatarSheet(DrawList& l) {
  // Four columns: resting colour and three ring colours; twelve rows in two halves.
  for (int id = 0; id < ringsip::kAvatarPictureCount; ++id) {
    // Six avatars go down a block before the next block starts 360 further right. A thirteenth
    // avatar would open a third block at x = 810.
    const int half = id / 6, row = id % 6;
    for (int k = 0; k < 2; ++k) {
      const float x = 90.0f + 360.0f * half + 180.0f * k;
      const float y = 110.0f + 200.0f * row;
      const Color tint = k == 0 ? kRest : kRingColours[(id + half) % 4];
      l.Circle(DrawSpace::Interface, 0, {x, y}, 84, Color(1, 1, 1, 0.05f));
      Picture(l, ringsip::AvatarPictureName(id), {x, y}, 140, tint);
    }
    // x = 180 is the middle between the pair's columns at 90 and 270, so one caption serves both
    // pictures.
    Caption(l, {180.0f + 360.0f * half, 200.0f + 200.0f * (id % 6)}, ringsip::AvatarPictureName(id));
  }
}

void CollectSheet(DrawList& l) {
  constexpr int kCols = 8;
  // The loop runs one turn past the last collectible, and that extra cell shows "collect_locked".
  // CollectPictureName counts from 1, hence the i + 1 below.
  for (int i = 0; i <= ringsip::kCollectPictureCount; ++i) {
    const int col = i % kCols, row = i / kCols;
    const Vec2 at{45.0f + 90.0f * col, 60.0f + 92.0f * row};
    // Cards of 82 in cells of 90 by 92 leave 8 between columns and 10 between rows.
    l.RoundRect(DrawSpace::Interface, 0, at, {82, 82}, 16, Color(1, 1, 1, 0.96f));
    const std::string name = i < ringsip::kCollectPictureCount ? ringsip::CollectPictureName(i + 1) : "collect_locked";
    Picture(l, name, at, 70);
  }
}

void IconSheet(DrawList& l) {
  // The order here is the order on the sheet. The 32 names fill seven rows of five, the last at y
  // = 1030; a 36th name would open a row at y = 1190 and run into the strip of small sizes below.
  const char* names[] = {"letter_J",   "letter_A",  "letter_C",    "letter_K",      "letter_P",    "letter_O",
                         "letter_T",   "item_speed", "item_power", "item_stop",     "item_bomb",   "coin",
                         "gem",        "star",      "gift",        "reward_box",    "pause",       "menu",
                         "lock",       "pickup_enemy", "deco_fork1", "deco_cake",  "deco_milk",     "deco_icecream", "deco_waffle",
                         "deco_fork2", "deco_hambuger", "ground0", "ground1",       "ground2",     "special",
                         "marker"};
  constexpr int kCols = 5;
  int i = 0;
  for (const char* n : names) {
    const int col = i % kCols, row = i / kCols;
    const Vec2 at{72.0f + 144.0f * col, 70.0f + 160.0f * row};
    Picture(l, n, at, 110);
    Caption(l, at + Vec2{0, 68}, n, 15);
    ++i;
  }
  // The small sizes of the header and the item buttons, on a card and on the background.
  const char* small[] = {"coin", "gem", "pause", "menu", "item_speed", "item_power", "item_stop", "item_bomb",
                         "letter_J", "letter_A", "letter_C", "letter_K", "letter_P", "letter_O", "letter_T"};
  // The fifteen small pictures run from x = 44 to x = 632 in steps of 42, on this one card.
  l.RoundRect(DrawSpace::Interface, 0, {360, 1230}, {688, 80}, 24, Color(1, 1, 1, 0.96f));
  int k = 0;
  for (const char* n : small) {
    Picture(l, n, {44.0f + 42.0f * k, 1230}, 36);
    ++k;
  }
  Picture(l, "item_speed", {650, 1140}, 56);
  Picture(l, "star", {590, 1140}, 44);
}

// ---- play-field previews ----

ringsip::HeadlessOptions PreviewOptions() {
  ringsip::HeadlessOptions o;
  o.quietLog = true;
  o.field.sound = false;
  return o;
}

// Draws the scene as it stands and advances nothing, so callers must step the game to the moment
// they want first.
bool ShootField(ringsip::sdl::SdlPlatform& platform, ringsip::HeadlessGame& game, const std::string& path) {
  platform.renderer().ClearPictures();
  platform.RenderFrame([&](DrawList& l) { eng::CollectDrawList(game.scene(), l); });
  const bool ok = platform.Screenshot(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

// Stage `level` just started, the button held for `holdSeconds`.
bool PreviewHold(ringsip::sdl::SdlPlatform& platform, int level, float holdSeconds, const std::string& path) {
  // Every preview builds its own game, so no stage or button state is carried over from the one
  // before.
  ringsip::HeadlessGame game(PreviewOptions());
  if (!game.ok()) {
    std::fprintf(stderr, "preview: %s\n", game.error().c_str());
    return false;
  }
  ringsip::DressPlayField(game.scene(), game.field());
  game.StartStage(level);
  // Lets the stage run for 20 frames before the button goes down.
  for (int i = 0; i < 20; ++i) game.Frame();
  Player* p = game.field().player;
  // Released first, so that the press on the next line starts from a button that is up.
  p->ButtonPress(false);
  p->ButtonPress(true);
  // Rounds the hold up to whole steps. With holdSeconds 0 no frame runs after the press, so the
  // picture shows the stage as the 20 frames left it.
  for (float t = 0; t < holdSeconds; t += game.step()) game.Frame();
  return ShootField(platform, game, path);
}

// Stage `level` played by the auto-player, stopped while it draws in the first ring at about
// half its arc, with the other rings still waiting outside.
void UseAvatar(ringsip::HeadlessGame& game, int avatar) {
  // An avatar of 0 or less keeps the one the game started with. The id must be set before
  // AvataChange is called, and PreviewMidPlay does this for both of its games, so that the replay
  // runs with the avatar the recording had.
  if (avatar <= 0 || !UserInfo::Manager) return;
  UserInfo::Manager->MineObjectID = avatar;
  game.field().player->AvataChange();
}

// Works in two passes: the first game is played through by the auto-player, which records its
// inputs in `log`; the second is fed the same inputs and stopped at the wanted moment.
bool PreviewMidPlay(ringsip::sdl::SdlPlatform& platform, int level, const std::string& path,
                    const std::string& clearPath, int avatar = 0) {
  eng::InputLog log;
  {
    // The inner scope ends this game before the second one is built, so the two never exist side
    // by side; only `log` outlives it.
    ringsip::HeadlessGame game(PreviewOptions());
    if (!game.ok()) return false;
    UseAvatar(game, avatar);
    const ringsip::StageRun run = ringsip::AutoPlayStage(game, level, 120, &log);
    std::printf("auto-play of stage %d: %s\n", level + 1, ringsip::DescribeRun(run).c_str());
    if (!clearPath.empty() && run.cleared) {
      // The reward's reveal after the clear.
      ringsip::DressPlayField(game.scene(), game.field());
      // 45 frames take the scene from the clear into the reveal before the picture is taken.
      for (int i = 0; i < 45; ++i) game.Frame();
      ShootField(platform, game, clearPath);
    }
  }
  ringsip::HeadlessGame game(PreviewOptions());
  if (!game.ok()) return false;
  UseAvatar(game, avatar);
  ringsip::DressPlayField(game.scene(), game.field());
  StageMgr* sm = game.field().stageMgr;
  ringsip::ReplayStage(game, level, log, [&](int) {
    const int top = sm->RollCount() - 1;
    if (sm->NowRollLine != top || top < 0) return true;
    RollObject* ring = game.field().rings[static_cast<size_t>(top)];
    return !(ring->AngleSpan() < 200 && game.field().player->BtnPressed);
  });
  return ShootField(platform, game, path);
}

// A late stage with every decoration unlocked: the night ground, the special decoration and the
// seven decorations round the field.
bool PreviewLate(ringsip::sdl::SdlPlatform& platform, int level, const std::string& path) {
  ringsip::HeadlessGame game(PreviewOptions());
  if (!game.ok()) return false;
  ringsip::DressPlayField(game.scene(), game.field());
  // The game above was built before these keys were set, so Init is run again after them, and
  // before the stage starts.
  for (std::string_view key : OutdoorWorld::ObjKeys) eng::Prefs::SetInt(std::string(key), 1);
  game.field().outdoor->Init();
  game.StartStage(level);
  for (int i = 0; i < 30; ++i) game.Frame();
  return ShootField(platform, game, path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path outDir = argc > 1 ? argv[1] : "picture_sheets";
  // With an error code the call does not throw on a file system error, and a folder that is
  // already there is fine.
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  // SDL reads this variable when its video starts, so it is set before the platform is
  // initialised. The last argument replaces a value the user's environment may hold.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ringsip::sdl::SdlOptions options;
  options.headlessVideo = true;
  options.audio = false;
  ringsip::sdl::SdlPlatform platform(options);
  if (!platform.Init()) return 1;
  ringsip::RegisterGamePictures();

  bool ok = true;
  // The &= does not short-circuit: a failed picture still lets the later ones be made, and the
  // exit code is 1 if one of them failed.
  ok &= Shoot(platform, (outDir / "avatars.png").string(), AvatarSheet);
  ok &= Shoot(platform, (outDir / "collectibles.png").string(), CollectSheet);
  ok &= Shoot(platform, (outDir / "icons.png").string(), IconSheet);
  // Levels count from 0 while the file names count from 1, so level 36 below becomes
  // field_stage37.
  ok &= PreviewHold(platform, 0, 0.0f, (outDir / "field_stage1_start.png").string());
  ok &= PreviewHold(platform, 0, 0.55f, (outDir / "field_stage1_hold.png").string());
  ok &= PreviewMidPlay(platform, 36, (outDir / "field_stage37_midplay.png").string(),
                       (outDir / "field_stage37_clear.png").string());
  ok &= PreviewLate(platform, 80, (outDir / "field_stage81_decorated.png").string());
  // An empty second path skips the picture of the reward's reveal.
  ok &= PreviewMidPlay(platform, 23, (outDir / "field_stage24_midplay.png").string(), "");
  // Avatars in play: a stretching one (pressed), an animated one, a plain one.
  ok &= PreviewMidPlay(platform, 30, (outDir / "field_stage31_cannon.png").string(), "", 1);
  ok &= PreviewMidPlay(platform, 34, (outDir / "field_stage35_blackhole.png").string(), "", 7);
  ok &= PreviewMidPlay(platform, 40, (outDir / "field_stage41_teacup.png").string(), "", 4);
  return ok ? 0 : 1;
}
