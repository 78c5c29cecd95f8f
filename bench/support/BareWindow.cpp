// The floor the window benchmarks compare the game with: a bare SDL program doing the least the
// game does to show its title. It opens a window on SDL's software renderer (the game's size: 720
// x 1280 offscreen, else 85 % of the display's usable height, portrait), finds the game's font
// through fontconfig and opens it with SDL2_ttf, renders one line of text into a texture, and
// presents frames of a clear and that one line. It links SDL2, SDL2_ttf and fontconfig and
// nothing of the game.
//
//   bare_window --once     offscreen: one frame, the line "bare: presented" on stderr, then it waits
//                          until SIGTERM
//   bare_window --window   in a window on the display, 60 frames a second (sleeping to the next
//                          frame, as the game does where presents do not wait), until SIGTERM or
//                          the window closes; says "bare window: presented" after its first frame
//                          and, at its end, "bare window: N intervals, K over 17.7 ms, S over
//                          16.7 ms, longest L ms"
//   bare_window --frame N  offscreen: N frames of a real clear, the line and a present, then the
//                          line "bare frame: M ms" with the median frame
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
volatile std::sig_atomic_t g_stop = 0;
void OnTerm(int) { g_stop = 1; }

struct Font {
  std::string file;
  int index = 0;
};

// The same lookup the game makes for its text.
Font FindFont(const char* family) {
  Font out;
  if (!FcInit()) return out;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return out;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return out;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) out.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
  FcPatternDestroy(match);
  return out;
}

int Fail(const char* what) {
  std::fprintf(stderr, "bare_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool window = mode == "--window";
  const int frames = mode == "--frame" && argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (!window && mode != "--once" && mode != "--frame") {
    std::fprintf(stderr, "usage: bare_window --once | --window | --frame N\n");
    return 2;
  }
  if (!window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("no video");
  int w = 720, h = 1280;
  if (window) {
    SDL_Rect usable{0, 0, 0, 0};
    const int dh = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 1024;
    h = std::max(480, static_cast<int>(dh * 0.85f));
    w = std::max(270, static_cast<int>(std::lround(h * 720.0 / 1280.0)));
  }
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     window ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (!win) return Fail("no window");
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return Fail("no renderer");

  const Font font = FindFont("WenQuanYi Micro Hei");
  if (font.file.empty() || TTF_Init() != 0) return Fail("no font");
  TTF_Font* ttf = TTF_OpenFontIndex(font.file.c_str(), 44, font.index);
  if (!ttf) return Fail("cannot open the font");
  SDL_Surface* line = TTF_RenderUTF8_Blended(ttf, "Ringsip", SDL_Color{255, 255, 255, 255});
  SDL_Texture* text = line ? SDL_CreateTextureFromSurface(r, line) : nullptr;
  if (!text) return Fail("cannot render the line");
  const SDL_Rect at{(w - line->w) / 2, h / 3, line->w, line->h};

  std::signal(SIGTERM, OnTerm);
  std::vector<double> times;
  times.reserve(window ? 1 << 16 : static_cast<size_t>(frames));
  long intervals = 0, over = 0, overStrict = 0;
  double longest = 0;
  auto next = Clock::now(), last = Clock::now();
  for (int n = 0; !g_stop; ++n) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) g_stop = 1;
    const auto a = Clock::now();
    SDL_SetRenderDrawColor(r, 27, 22, 64, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, text, nullptr, &at);
    SDL_RenderPresent(r);
    const auto presented = Clock::now();
    if (n == 0) {
      std::fprintf(stderr, "%s\n", window ? "bare window: presented" : "bare: presented");
      std::fflush(stderr);
      // Kept as it is until it is ended, so that what it maps can be read from outside.
      if (mode == "--once")
        while (!g_stop) pause();
    } else if (window) {
      const double ms = std::chrono::duration<double, std::milli>(presented - last).count();
      ++intervals;
      over += ms > 1000.0 / 60 + 1;  // a missed frame, past the sleep's wake-up slack
      overStrict += ms > 1000.0 / 60;
      longest = std::max(longest, ms);
    }
    last = presented;
    if (!window) {
      times.push_back(std::chrono::duration<double, std::milli>(presented - a).count());
      if (n + 1 >= frames) break;
      continue;
    }
    next += std::chrono::microseconds(16667);
    const auto now = Clock::now();
    if (next > now)
      std::this_thread::sleep_until(next);
    else
      next = now;
  }
  if (window)
    std::fprintf(stderr, "bare window: %ld intervals, %ld over 17.7 ms, %ld over 16.7 ms, longest %.1f ms\n", intervals,
                 over, overStrict, longest);
  if (mode == "--frame") std::fprintf(stderr, "bare frame: %.4f ms\n", Median(times));
  std::fflush(stderr);
  SDL_DestroyTexture(text);
  SDL_FreeSurface(line);
  TTF_CloseFont(ttf);
  TTF_Quit();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}
