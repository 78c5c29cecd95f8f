// Start-up: from process start to the first title frame presented, on SDL's offscreen driver.
// The program runs as `ringsip --headless --screenshot FILE --after 0` (it ends after saving its
// first frame); the yardstick is a bare SDL2 program (this binary with --bare-sdl) that opens a
// 720 x 1280 window with a renderer and presents one cleared frame. Both are started in the same
// run, alternately, and the medians compared: the game may take at most 1.2 times as long.
#include <benchmark/benchmark.h>

#include <fcntl.h>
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
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetRatio = 1.2;
constexpr int kRuns = 7;

std::string SelfDir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Milliseconds from spawning to the child's end; negative when it could not run or failed.
double SpawnMs(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto a = Clock::now();
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

#ifdef RINGSIP_HAVE_SDL
// The yardstick: one window, one renderer, one presented frame.
int BareSdl() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 1280, 0);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  if (!r) return 1;
  SDL_SetRenderDrawColor(r, 27, 22, 64, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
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
  const std::string dir = SelfDir();
  const std::string shot = "/tmp/bench_startup_" + std::to_string(::getpid()) + ".png";
  const std::vector<std::string> game = {dir + "/ringsip", "--headless", "--screenshot", shot, "--after", "0",
                                         "--assets", RINGSIP_SOURCE_ASSETS};
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::vector<std::string> bare = {n > 0 ? std::string(self, static_cast<size_t>(n)) : "", "--bare-sdl"};
  std::vector<double> gameMs, bareMs;
  for (auto _ : state) {
    // Alternate, so both see the same machine.
    for (int i = 0; i < kRuns; ++i) {
      const double g = SpawnMs(game), b = SpawnMs(bare);
      if (g < 0 || b < 0) {
        state.SkipWithError(g < 0 ? "the game did not start and save its first frame" : "the bare SDL program failed");
        std::remove(shot.c_str());
        return;
      }
      gameMs.push_back(g);
      bareMs.push_back(b);
    }
    state.SetIterationTime(Median(gameMs) / 1000.0);
  }
  std::remove(shot.c_str());
  const double g = Median(gameMs), b = Median(bareMs);
  const double ratio = b > 0 ? g / b : 0;
  state.counters["game_ms"] = g;
  state.counters["bare_sdl_ms"] = b;
  state.counters["ratio"] = ratio;
  state.counters["budget_ratio"] = kBudgetRatio;
  std::printf("budget start-up to first title frame: %.1f ms, bare SDL window %.1f ms, ratio %.2f (at most %.1f) %s\n",
              g, b, ratio, kBudgetRatio, ratio <= kBudgetRatio ? "ok" : "OVER");
  std::fflush(stdout);
#endif
}
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-sdl") == 0) {
#ifdef RINGSIP_HAVE_SDL
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return BareSdl();
#else
    return 1;
#endif
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
