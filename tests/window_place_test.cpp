// The window's size and place between runs: the plain file's text read and written, a damaged
// file or a place off every display falling back to the default, the file beside a --prefs save,
// and runs nobody watches (headless, screenshots) leaving it alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scene/Startup.h"
#include "engine/Paths.h"
#include "engine_temp_dir.h"

#ifdef RINGSIP_HAVE_SDL
#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/WindowPlace.h"

using ringsip::sdl::DisplayArea;
using ringsip::sdl::WindowPlace;
#endif

namespace {

TEST(WindowPlaceFileName, BesideAPrefsSaveElseInTheDataFolder) {
  engtest::TempDir dir;
  struct Case {
    std::string prefs;
    std::string want;
  } cases[] = {
      {dir / "mine/prefs.db", dir / "mine/prefs.window.ini"},
      {dir / "save", dir / "save.window.ini"},
      {"", dir / "data/window.ini"},
  };
  // Set before the loop because the case with an empty prefsPath resolves against it. The checks
  // inside are EXPECT, not ASSERT, so a failing case still reaches the call below that takes this
  // test's folder out of use for later tests.
  eng::Paths::SetDataDir(dir / "data");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    ringsip::LaunchOptions o;
    o.prefsPath = c.prefs;
    EXPECT_EQ(ringsip::WindowPlaceFile(o), c.want);
  }
  eng::Paths::SetDataDir("");
}

#ifdef RINGSIP_HAVE_SDL

// The second place has negative coordinates and the maximised flag set, so a sign or flag lost in
// either direction shows up as a difference.
TEST(WindowPlaceFile, WrittenTextReadsBackTheSamePlace) {
  for (const WindowPlace& p : {WindowPlace{120, 64, 540, 960, false}, WindowPlace{-300, -20, 1600, 900, true}}) {
    std::string problem;
    const auto back = ringsip::sdl::ParseWindowPlace(ringsip::sdl::WindowPlaceText(p), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, p);
  }
}

// A key given twice takes its later value: x=5 then x=6 reads as 6. Unknown keys such as colour
// are skipped, +20 reads as 20, and False is accepted with a capital. The sizes 270 x 480 and
// 16384 x 16384 must both stay within the accepted range.
TEST(WindowPlaceFile, ReadsWhatAPlayerMayHaveWritten) {
  // Comments, a section, blanks around the values, Windows line ends, keys it does not know and
  // other ways of saying yes and no.
  struct Case {
    const char* text;
    WindowPlace want;
  } cases[] = {
      {"; mine\n[window]\r\n  x = 10 \r\ny=+20\nwidth=600\nheight=900\nmaximised=yes\ncolour=blue\n",
       {10, 20, 600, 900, true}},
      {"x=0\ny=0\nwidth=270\nheight=480\nmaximised=0\n", {0, 0, 270, 480, false}},
      {"x=5\nx=6\ny=7\nwidth=16384\nheight=16384\nmaximised=False\n", {6, 7, 16384, 16384, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const auto p = ringsip::sdl::ParseWindowPlace(c.text, &problem);
    ASSERT_TRUE(p) << problem;
    EXPECT_EQ(*p, c.want);
  }
}

TEST(WindowPlaceFile, ADamagedFileSaysWhatIsWrong) {
  const std::string good = "x=10\ny=20\nwidth=600\nheight=900\nmaximised=false\n";
  struct Case {
    std::string text;
    // A fragment looked up within the message, so the wording around it may change without
    // breaking the case.
    const char* problem;
  } cases[] = {
      {"", "no x"},
      {"x=10\ny=20\nwidth=600\nheight=900\n", "no maximised"},
      {"x=10\ny=abc\nwidth=600\nheight=900\nmaximised=false\n", "line 2 \"y=abc\" is not a whole number"},
      {"x=10.5\ny=20\nwidth=600\nheight=900\nmaximised=false\n", "is not a whole number"},
      {"x=99999999999\ny=20\nwidth=600\nheight=900\nmaximised=false\n", "is not a whole number"},
      {good + "maximised=maybe\n", "is not true or false"},
      {good + "garbage\n", "line 6 \"garbage\" is not key=value"},
      {std::string("x=1\ny=2\nwidth=100\nheight=900\nmaximised=false\n"), "the size 100 x 900 is out of range"},
      {std::string("x=1\ny=2\nwidth=600\nheight=20000\nmaximised=false\n"), "out of range"},
      {std::string("\x01\xff\xfe binary", 10), "is not key=value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    EXPECT_FALSE(ringsip::sdl::ParseWindowPlace(c.text, &problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(WindowPlaceFile, ReadingAndWritingTheFile) {
  engtest::TempDir dir;
  // Filled beforehand so that the check after the read proves the reader empties it, rather than
  // merely leaving it untouched.
  std::string problem = "left over";
  // None yet: nothing to say (the first run).
  EXPECT_FALSE(ringsip::sdl::ReadWindowPlace(dir / "window.ini", &problem));
  EXPECT_EQ(problem, "");
  // A folder where the file should be cannot be read.
  std::filesystem::create_directory(dir / "folder.ini");
  // Both this and a missing file return nothing; only the problem text tells a first run from a
  // file that could not be read.
  EXPECT_FALSE(ringsip::sdl::ReadWindowPlace(dir / "folder.ini", &problem));
  EXPECT_NE(problem, "");

  const WindowPlace p{40, 50, 700, 1000, false};
  std::string error;
  ASSERT_TRUE(ringsip::sdl::WriteWindowPlace(dir / "window.ini", p, &error)) << error;
  // The result is compared as an optional: an empty one is unequal to any place, so a failed read
  // fails here without being dereferenced.
  EXPECT_EQ(ringsip::sdl::ReadWindowPlace(dir / "window.ini", &problem), p);
  EXPECT_FALSE(std::filesystem::exists(dir / "window.ini.new")) << "nothing left beside it";
  // Written over, not added to.
  ASSERT_TRUE(ringsip::sdl::WriteWindowPlace(dir / "window.ini", WindowPlace{1, 2, 300, 500, true}, &error));
  EXPECT_EQ(ringsip::sdl::ReadWindowPlace(dir / "window.ini", &problem), (WindowPlace{1, 2, 300, 500, true}));

  // Missing parent folders are not created; the write fails and gives a reason.
  EXPECT_FALSE(ringsip::sdl::WriteWindowPlace(dir / "no/such/folder/window.ini", p, &error));
  EXPECT_NE(error, "");
}

// The limits in numbers: on a display 1920 wide, x=1856 leaves 64 columns showing and is accepted,
// x=1857 leaves 63 and is not. At x=-500 a window 540 wide shows only 40. Upwards, y=-32 is
// accepted and y=-40 refused. A large overlap further down does not help: at y=0 beside a display
// that starts at y=200, most of the window's 960 rows lie on it, yet its top does not.
TEST(WindowPlaceFile, APlaceIsUsedOnlyWhenItsTopStripIsOnADisplay) {
  const std::vector<DisplayArea> one{{0, 0, 1920, 1080}};
  const std::vector<DisplayArea> two{{0, 0, 1920, 1080}, {1920, 200, 1280, 1024}};
  struct Case {
    const char* what;
    WindowPlace place;
    const std::vector<DisplayArea>* displays;
    bool on;
  } cases[] = {
      {"inside", {100, 100, 540, 960, false}, &one, true},
      {"hanging off the right, 64 px showing", {1856, 100, 540, 960, false}, &one, true},
      {"hanging off the right, 63 px showing", {1857, 100, 540, 960, false}, &one, false},
      {"hanging off the left", {-500, 100, 540, 960, false}, &one, false},
      {"its top 32 px above the display", {100, -32, 540, 960, false}, &one, true},
      {"its top strip above the display", {100, -40, 540, 960, false}, &one, false},
      {"below the display", {100, 1060, 540, 960, false}, &one, false},
      {"far away", {5000, 4000, 540, 960, false}, &one, false},
      {"on a second display that is gone", {2200, 300, 540, 960, false}, &one, false},
      {"on the second display", {2200, 300, 540, 960, false}, &two, true},
      {"beside the second display, above its top", {2200, 0, 540, 960, false}, &two, false},
      {"no display at all", {100, 100, 540, 960, false}, nullptr, false},
  };
  // Stands in for a null displays pointer in the table, which means that no display is connected.
  const std::vector<DisplayArea> none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ringsip::sdl::OnSomeDisplay(c.place, c.displays ? *c.displays : none), c.on);
  }
}

// A window on the offscreen driver run as a player's window (not headless), `frames` frames long,
// with its place kept in `file`.
struct KeptWindow {
  // Null when SDL could not start, so callers check it before Run or Size, which both dereference
  // it.
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform;
  explicit KeptWindow(const std::string& file) {
    // Has to come before Init, which picks the video driver. It stays set for the rest of the
    // process, and programs started from it inherit it.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ringsip::sdl::SdlOptions o;
    o.audio = false;
    o.renderer = ringsip::sdl::RendererChoice::Software;
    o.placeFile = file;
    o.displayRate = 1000;
    platform = std::make_unique<ringsip::sdl::SdlPlatform>(o);
    if (!platform->Init()) platform.reset();
  }
  // The callback returns false on its last call: with frames = 3 it answers true, true, false.
  // Tests that look at the file afterwards rely on the place being written by the time the loop
  // has ended.
  void Run(int frames) {
    int n = 0;
    platform->RunLoop([&](float) { return ++n < frames; }, nullptr);
  }
  // Only w and h are filled in; the other members keep their defaults, so compare the two sizes
  // and not the whole place.
  WindowPlace Size() const {
    WindowPlace p;
    SDL_GetWindowSize(platform->window(), &p.w, &p.h);
    return p;
  }
};

TEST(WindowPlaceOnScreen, TheWindowOpensAsItWasKeptAndIsKeptWhenTheLoopEnds) {
  engtest::TempDir dir;
  const std::string file = dir / "window.ini";
  int defaultW = 0, defaultH = 0;
  {
    KeptWindow first(file);
    if (!first.platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    EXPECT_EQ(first.platform->placeNote(), "");
    // The default size is measured here, while no file exists yet, and is what the refused files
    // further down must lead back to.
    defaultW = first.Size().w;
    defaultH = first.Size().h;
    // Resized before the loop runs, so that the size kept at its end is this one and not the one
    // the window opened with.
    SDL_SetWindowSize(first.platform->window(), 500, 700);
    first.Run(3);
  }
  std::string problem;
  const auto kept = ringsip::sdl::ReadWindowPlace(file, &problem);
  ASSERT_TRUE(kept) << problem;
  EXPECT_EQ(kept->w, 500);
  EXPECT_EQ(kept->h, 700);
  EXPECT_FALSE(kept->maximised);
  {
    KeptWindow again(file);
    ASSERT_TRUE(again.platform);
    EXPECT_EQ(again.platform->placeNote(), "");
    EXPECT_EQ(again.Size().w, 500);
    EXPECT_EQ(again.Size().h, 700);
  }

  // A damaged file, and a place off every display: the default window, and a note for the log.
  struct Case {
    // The second text parses without error, since 90000 is a valid coordinate; it is refused only
    // against the displays. Its size is then dropped along with its position.
    const char* text;
    const char* note;
  } cases[] = {
      {"x=10\ny=abc\n", "not used (line 2 \"y=abc\" is not a whole number)"},
      {"x=90000\ny=90000\nwidth=500\nheight=700\nmaximised=false\n", "is off every display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream truncates the old file and closes at the end of this statement, so the
    // text is on disk before the window below reads it.
    std::ofstream(file, std::ios::binary) << c.text;
    KeptWindow w(file);
    ASSERT_TRUE(w.platform);
    EXPECT_NE(w.platform->placeNote().find(c.note), std::string::npos) << w.platform->placeNote();
    EXPECT_NE(w.platform->placeNote().find(file), std::string::npos) << "names the file";
    EXPECT_EQ(w.Size().w, defaultW);
    EXPECT_EQ(w.Size().h, defaultH);
    // Closing writes a good file again.
    w.Run(2);
    EXPECT_TRUE(ringsip::sdl::ReadWindowPlace(file, &problem)) << problem;
  }
}

TEST(WindowPlaceOnScreen, AWindowThatCannotKeepItsPlaceSaysSoOnce) {
  engtest::TempDir dir;
  KeptWindow w(dir / "no/such/folder/window.ini");
  if (!w.platform) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  // Capturing starts once the window exists, so only messages from the loop onwards are counted;
  // two frames must still give a single one.
  eng::LogCapture log;
  w.Run(2);
  EXPECT_EQ(log.Count("Cannot keep the window's size and place in"), 1u);
}

// The program's runs that nobody watches never write the window's file: neither in the data
// folder nor beside a --prefs save.
TEST(WindowPlaceOnScreen, HeadlessAndScreenshotRunsLeaveTheFileAlone) {
  engtest::TempDir dir;
  // Shell assignments in front of the command, which apply to that run alone. They move the data
  // folder into the temporary directory, where the program's own folder is ringsip.
  const std::string env = "XDG_DATA_HOME=" + dir.path() + " RINGSIP_ASSETS=" + RINGSIP_SOURCE_ASSETS + " ";
  const std::string shot = " --screenshot " + (dir / "shot.png") + " --after 0.1";
  const std::string runs[] = {
      "--headless" + shot,
      "--headless" + shot + " --prefs " + (dir / "p.db"),
      "--demo --headless --after 1 --prefs " + (dir / "p.db"),
  };
  for (const std::string& args : runs) {
    SCOPED_TRACE(args);
    const std::string cmd = env + RINGSIP_BINARY + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // The exit code matters as much as the missing files: a program that failed at start would
    // leave no window file either.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "ringsip/window.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "p.window.ini"));
  }
  // The offscreen driver asked for by name is no player's window either.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + env + RINGSIP_BINARY + shot + " >/dev/null 2>&1";
  // No --headless here, so the driver's name alone must mark the run as unwatched. A raw status of
  // 0 already means a normal exit with code 0.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "ringsip/window.ini"));
}

#endif  // RINGSIP_HAVE_SDL

}  // namespace
