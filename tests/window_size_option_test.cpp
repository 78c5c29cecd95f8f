// The program's --window-size WxH: a screenshot on the offscreen driver is then the whole window of
// that size, the game letter-boxed in its middle and plain bars beside it (or above and below), with
// or without a script; a size that is not one is refused with one line and exit code 2.
#ifdef RINGSIP_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine_temp_dir.h"

namespace {

struct Outcome {
  int code = -1;
  std::string errors;  // standard error
};

// `ringsip ARGS` with the source tree's assets; standard output is dropped.
Outcome Program(const std::string& args) {
  const std::string cmd = std::string(RINGSIP_BINARY) + " --assets " + RINGSIP_SOURCE_ASSETS + " " + args +
                          " 2>&1 >/dev/null";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.errors.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool Black(const SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

struct Shot {
  const char* name;
  const char* options;  // besides --headless --screenshot FILE
  bool script;          // after the script below
  int w, h;
  int barX, barY;       // a pixel on a bar (-1: the game fills the picture)
};

TEST(WindowSizeOption, AScreenshotIsTheWholeWindowWithItsBars) {
  engtest::TempDir dir;
  const std::string script = dir.Write("s.txt", "wait 0.5\ntap title.play\nwait 1\n");
  const Shot shots[] = {
      {"landscape, after a script", "--window-size 1280x720", true, 1280, 720, 100, 360},
      {"square, after some seconds", "--window-size 800x800 --after 1", false, 800, 800, 40, 400},
      {"tall, after a script", "--window-size 500x1200", true, 500, 1200, 250, 40},
      {"the smallest window", "--window-size 270x480 --after 0.5", false, 270, 480, -1, -1},
      {"no size: the game's own", "", true, 720, 1280, -1, -1},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    const std::string options = std::string(s.options) + (s.script ? " --script " + script : "");
    const std::string png = dir / "shot.png";
    std::filesystem::remove(png);
    const Outcome r = Program("--headless " + options + " --screenshot " + png);
    ASSERT_EQ(r.code, 0) << r.errors;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, s.w);
    EXPECT_EQ(rgb->h, s.h);
    if (rgb->w == s.w && rgb->h == s.h) {
      // The game is drawn in the middle; where there is a bar, it is plain black.
      EXPECT_FALSE(Black(rgb, s.w / 2, s.h / 2));
      if (s.barX >= 0) {
        EXPECT_TRUE(Black(rgb, s.barX, s.barY)) << "at " << s.barX << "," << s.barY;
      }
    }
    SDL_FreeSurface(rgb);
  }
}

TEST(WindowSizeOption, ASizeThatIsNotOneIsRefusedWithOneLine) {
  engtest::TempDir dir;
  const std::string png = dir / "shot.png";
  struct Bad {
    const char* options;
    const char* says;
  };
  const Bad bad[] = {
      {"--window-size 1280", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size 1280x720x", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size 1280X720", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size -1280x720", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size 200x720", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size 1280x99999", "--window-size needs WIDTHxHEIGHT"},
      {"--window-size", "--window-size needs"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.options);
    const Outcome r = Program("--headless --after 0.1 --screenshot " + png + " " + b.options);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.errors.rfind(std::string("ringsip: ") + b.says, 0), 0u) << r.errors;
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
    EXPECT_FALSE(std::filesystem::exists(png));
  }
  // Without a window there is nothing to size unless a screenshot is taken.
  const Outcome r = Program("--headless --script " + dir.Write("s.txt", "wait 0.1\n") + " --window-size 1280x720");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.errors.find("--window-size"), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
}

}  // namespace
#endif  // RINGSIP_HAVE_SDL
