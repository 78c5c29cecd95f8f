// Start-up: from process start to the first title frame presented, on SDL's offscreen driver.
// The program runs as `ringsip --headless` with a screenshot far in the future (so it stays on
// the title and leaves the player's save alone) and is timed to its log line "first frame
// presented"; the yardstick is a bare SDL2 program (this binary with --bare-sdl) that opens a
// 720 x 1280 window with SDL's default renderer, presents one cleared frame and says so. Both are
// started in the same run, alternately, and the medians compared: the game may take at most 1.2
// times as long. The bare program on SDL's software renderer is timed too and printed beside them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef RINGSIP_HAVE_SDL
#include <SDL.h>

#include "platform/sdl/SdlPlatform.h"
#include "bench/support/Frames.h"
#endif
#include "bench/support/Process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetRatio = 1.2;
constexpr int kRuns = 7;

// Milliseconds from spawning to the line `marker` on the child's stderr; the child is then ended.
// Negative when it could not run, or ended without printing the line.
double SpawnMsToLine(std::vector<std::string> args, const std::string& marker) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 2);
  posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
  const auto a = Clock::now();
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipeFd[1]);
  if (rc != 0) {
    ::close(pipeFd[0]);
    return -1;
  }
  double ms = -1;
  std::string seen;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(marker) != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
      break;
    }
  }
  ::kill(pid, SIGKILL);
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ms;
}

#ifdef RINGSIP_HAVE_SDL
// The yardstick: one window, one renderer, one presented frame.
constexpr const char* kBarePresented = "bare: presented";

int BareSdl(bool software) {
  if (software) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 1280, 0);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 27, 22, 64, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  std::fprintf(stderr, "%s\n", kBarePresented);
  std::fflush(stderr);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
#endif

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
#ifndef RINGSIP_HAVE_SDL
  state.SkipWithError("built without SDL2");
  return;
#else
  const std::string dir = benchsupport::SelfDir();
  // The screenshot is never due: the game stays on its title until it is ended.
  const std::string shot = "/tmp/bench_startup_" + std::to_string(::getpid()) + ".png";
  const std::vector<std::string> game = {dir + "/ringsip", "--headless", "--screenshot", shot, "--after", "100000",
                                         "--assets", RINGSIP_SOURCE_ASSETS};
  const std::string me = benchsupport::SelfPath();
  const std::vector<std::string> bare = {me, "--bare-sdl"}, bareSoftware = {me, "--bare-sdl-software"};
  std::vector<double> gameMs, bareMs, bareSoftwareMs;
  for (auto _ : state) {
    // Alternate, so all three see the same machine.
    for (int i = 0; i < kRuns; ++i) {
      const double g = SpawnMsToLine(game, ringsip::sdl::kFirstFrameLine);
      const double b = SpawnMsToLine(bare, kBarePresented);
      const double bs = SpawnMsToLine(bareSoftware, kBarePresented);
      if (g < 0 || b < 0 || bs < 0) {
        state.SkipWithError(g < 0 ? "the game did not start and present its first frame" : "the bare SDL program failed");
        std::remove(shot.c_str());
        return;
      }
      gameMs.push_back(g);
      bareMs.push_back(b);
      bareSoftwareMs.push_back(bs);
    }
    state.SetIterationTime(benchsupport::Median(gameMs) / 1000.0);
  }
  std::remove(shot.c_str());
  const double g = benchsupport::Median(gameMs), b = benchsupport::Median(bareMs), bs = benchsupport::Median(bareSoftwareMs);
  const double ratio = b > 0 ? g / b : 0;
  state.counters["game_ms"] = g;
  state.counters["bare_sdl_ms"] = b;
  state.counters["bare_sdl_software_ms"] = bs;
  state.counters["ratio"] = ratio;
  state.counters["budget_ratio"] = kBudgetRatio;
  std::printf("budget start-up to first title frame: %.1f ms, bare SDL window %.1f ms, ratio %.2f (at most %.1f) %s"
              " (bare SDL on the software renderer: %.1f ms)\n",
              g, b, ratio, kBudgetRatio, ratio <= kBudgetRatio ? "ok" : "OVER", bs);
  std::fflush(stdout);
#endif
}
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--bare-sdl") == 0 || std::strcmp(argv[1], "--bare-sdl-software") == 0)) {
#ifdef RINGSIP_HAVE_SDL
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return BareSdl(std::strcmp(argv[1], "--bare-sdl-software") == 0);
#else
    return 1;
#endif
  }
  return benchsupport::RunBenchmarks(argc, argv);
}
