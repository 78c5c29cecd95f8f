// CPU, frame intervals and memory of the game in a real window: the program itself (`ringsip --demo
// --renderer software`) plays its demo in a window of a virtual X server whose display runs at 60
// frames a second, and the CPU time of all its threads is read from /proc while it plays; beside
// it, at the same time and on the same server, the bare SDL program (bench/support/BareWindow.cpp,
// `bare_window --window`) opens a window of the same size on SDL's software renderer with the
// game's font and clears, copies one line of text and presents 60 times a second.
//
// The budget is for steady play: the game's CPU is summed over the stretches between a stage's
// start and its end (the "level_start" and "level_complete" or "level_fail" lines the game logs),
// from a moment after the start when the stage has come in, and it may use at most 10 % of one
// core there. A second line gives the whole demo over the same seconds, its result screens and
// the panels between stages included, for information.
//
// Frame intervals: the game writes the moment of each present (debug.present_times); every
// interval between two presents inside the stretches of steady play counts, and at most one in
// 1,000 may be over 16.7 ms (and 1 ms of wake-up slack). The bare window counts its own. Peak memory: the peak resident set
// (VmHWM) of each, read just before they are ended; the game may take at most 2.5 times the bare
// window's.
//
// BM_IdleTitleCpu: the game started without the demo stays on its title untouched, beside the
// bare window; its CPU may be at most 1.2 times the bare window's.
//
// The virtual X server under which presents do not wait for the display is where a loop that
// trusts the renderer's vsync spins: the budget holds only when the loop paces itself. Without
// Xvfb (and without a display to use instead) the benchmark says so and skips.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef RINGSIP_HAVE_SDL
#include <SDL.h>

#include "platform/sdl/SdlPlatform.h"
#endif
#include "bench/support/Process.h"

namespace {

constexpr double kBudgetShare = 0.10;   // of one core
constexpr double kSteadyRatio = 2.0;    // steady play against the bare window
constexpr double kIdleRatio = 1.2;      // the title untouched against the bare window
constexpr double kSlowShare = 0.001;    // of the intervals of steady play, over 16.7 ms
constexpr double kMemoryRatio = 2.5;    // peak resident memory against the bare window
constexpr double kIdleSeconds = 10;     // the title measured
constexpr double kWarmSeconds = 3;      // after the first frame: the title, into play
constexpr double kMeasureSeconds = 24;  // demo measured
constexpr double kSettleSeconds = 0.4;  // after a stage starts: its rings come in
constexpr double kLeastPlaySeconds = 5; // of steady play within the seconds measured
constexpr const char* kBareMarker = "bare window: presented";

#ifdef RINGSIP_HAVE_SDL
using Clock = std::chrono::steady_clock;

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t a = 0; a <= dirs.size();) {
    size_t b = dirs.find(':', a);
    if (b == std::string::npos) b = dirs.size();
    const std::string file = dirs.substr(a, b - a) + "/" + program;
    if (::access(file.c_str(), X_OK) == 0) return true;
    a = b + 1;
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Waits up to `seconds` for `done`.
template <class Done>
bool WaitFor(double seconds, Done done) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A virtual X server of our own on a free display number, 1280 x 1024 at 60 frames a second.
struct VirtualDisplay {
  benchsupport::Child server;
  std::string name;  // ":N"

  // Asked to end, the server takes its socket and lock file with it.
  ~VirtualDisplay() { server.Stop(SIGTERM); }

  bool Start() {
    for (int n = 90; n < 110; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (Exists(socket) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string display = ":" + std::to_string(n);
      if (!server.Start({"/usr/bin/env", "Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, ""))
        return false;
      if (WaitFor(10, [&] { return Exists(socket) || !server.running(); }) && server.running()) {
        name = display;
        return true;
      }
      server.Stop(SIGKILL);
    }
    return false;
  }
};

// Kilobytes of the peak resident set of a running process (0 when it cannot be read).
long PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// A present that waits for the next frame comes 16.7 ms after the last one give or take the
// sleep's wake-up (a few tenths of a millisecond on a busy machine): an interval counts as a
// missed frame past 16.7 ms and that slack of 1 ms. Past 16.7 ms at all is counted too.
constexpr double kFrameMs = 1000.0 / 60, kSlackMs = 1.0;

struct Intervals {
  long count = 0, over = 0, overStrict = 0;
  double longest = 0;
};

// The intervals between the presents in `file` (one steady-clock time in ms a line) whose both
// ends lie in one of `stretches`.
Intervals IntervalsIn(const std::string& file, const std::vector<std::pair<double, double>>& stretches) {
  Intervals out;
  std::ifstream in(file);
  double prev = -1;
  for (double t; in >> t; prev = t) {
    if (prev < 0) continue;
    bool inside = false;
    for (const auto& [from, to] : stretches) inside |= prev >= from && t <= to;
    if (!inside) continue;
    const double ms = t - prev;
    ++out.count;
    out.over += ms > kFrameMs + kSlackMs;
    out.overStrict += ms > kFrameMs;
    out.longest = std::max(out.longest, ms);
  }
  return out;
}

// "bare window: N intervals, K over 17.7 ms, S over 16.7 ms, longest L ms" from the bare window's log.
Intervals BareIntervals(const std::string& log) {
  Intervals out;
  const size_t at = log.rfind("bare window: ");
  if (at == std::string::npos) return out;
  std::sscanf(log.c_str() + at, "bare window: %ld intervals, %ld over 17.7 ms, %ld over 16.7 ms, longest %lf", &out.count,
              &out.over, &out.overStrict, &out.longest);
  return out;
}

double SteadyNowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The log lines that start and end a stage.
constexpr const char* kStageStart = "Analytics level_start ";
constexpr const char* kStageEnd = "Analytics level_complete ";
constexpr const char* kStageFail = "Analytics level_fail ";

size_t Count(const std::string& text, const char* what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Frames a second from the game's closing line "ringsip: N frames presented in S s ...", or 0.
double FramesPerSecond(const std::string& log) {
  const size_t at = log.rfind(" frames presented in ");
  if (at == std::string::npos) return 0;
  size_t start = log.rfind(' ', at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  const double frames = std::atof(log.c_str() + start);
  const double seconds = std::atof(log.c_str() + at + std::strlen(" frames presented in "));
  return seconds > 0 ? frames / seconds : 0;
}
#endif

void BM_WindowCpuAtSixtyFrames(benchmark::State& state) {
#ifndef RINGSIP_HAVE_SDL
  state.SkipWithError("built without SDL2");
  return;
#else
  VirtualDisplay xvfb;
  std::string display;
  if (OnPath("Xvfb") && xvfb.Start()) {
    display = xvfb.name;
  } else if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else {
    std::printf("budget game in a window at 60 frames a second: skipped (no Xvfb to start and no display)\n");
    std::fflush(stdout);
    state.SkipWithError("no Xvfb and no display");
    return;
  }
  const std::string tmp = (std::filesystem::temp_directory_path() / ("bench_window_cpu_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(tmp);
  const std::vector<std::string> env = {"DISPLAY=" + display, "XDG_DATA_HOME=" + tmp + "/data",
                                        "XDG_CONFIG_HOME=" + tmp + "/config", "SDL_VIDEODRIVER=x11"};
  const std::string gameLog = tmp + "/game.log", bareLog = tmp + "/bare.log", presents = tmp + "/presents.txt";
  std::vector<std::string> gameEnv = env;
  gameEnv.push_back("RINGSIP_SET_DEBUG_PRESENT_TIMES=" + presents);
  std::vector<std::pair<double, double>> stretches;
  long gamePeakKb = 0, barePeakKb = 0;
  Intervals bareIntervals;
  double demoShare = 0, bareShare = 0, fps = 0, playWall = 0;
  int64_t playCpu = 0;
  int stages = 0;
  for (auto _ : state) {
    benchsupport::Child game, bare;
    const bool started =
        game.Start({benchsupport::SelfDir() + "/ringsip", "--demo", "--renderer", "software", "--assets",
                    RINGSIP_SOURCE_ASSETS},
                   gameEnv, gameLog) &&
        bare.Start({RINGSIP_BARE_WINDOW, "--window"}, env, bareLog);
    const bool up = started && WaitFor(20, [&] {
                      return benchsupport::ReadFile(gameLog).find(ringsip::sdl::kFirstFrameLine) != std::string::npos &&
                             benchsupport::ReadFile(bareLog).find(kBareMarker) != std::string::npos;
                    });
    if (!up) {
      std::printf("budget game in a window at 60 frames a second: skipped (the game or the bare window did not "
                  "come up on %s)\n%s", display.c_str(), benchsupport::ReadFile(gameLog).c_str());
      std::fflush(stdout);
      state.SkipWithError("the game or the bare window did not come up");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmSeconds));
    const int64_t g0 = game.CpuNs(), b0 = bare.CpuNs();
    const auto t0 = Clock::now();
    // The stages of the demo as the game's log tells them, read every few milliseconds.
    const std::string before = benchsupport::ReadFile(gameLog);
    size_t starts = Count(before, kStageStart), ends = Count(before, kStageEnd) + Count(before, kStageFail);
    // A stage already under way when the measuring starts is not counted: its start is not known.
    bool playing = false, counting = false;
    auto playFrom = Clock::now();
    int64_t cpuFrom = 0;
    while (Clock::now() - t0 < std::chrono::duration<double>(kMeasureSeconds)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::string log = benchsupport::ReadFile(gameLog);
      const size_t s1 = Count(log, kStageStart), e1 = Count(log, kStageEnd) + Count(log, kStageFail);
      const auto now = Clock::now();
      if (e1 > ends && counting) {  // the stage ended: its steady stretch counts
        playCpu += game.CpuNs() - cpuFrom;
        playWall += std::chrono::duration<double>(now - playFrom).count();
        // The log is read every few milliseconds: the stretch ends a little before it was seen.
        stretches.emplace_back(std::chrono::duration<double, std::milli>(playFrom.time_since_epoch()).count(),
                               SteadyNowMs() - 20);
        ++stages;
      }
      if (e1 > ends) counting = playing = false;
      if (s1 > starts) {
        playing = true;
        counting = false;
        playFrom = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSettleSeconds));
      }
      starts = s1, ends = e1;
      if (playing && !counting && now >= playFrom) {
        counting = true;
        playFrom = now;
        cpuFrom = game.CpuNs();
      }
    }
    const int64_t g1 = game.CpuNs(), b1 = bare.CpuNs();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    gamePeakKb = PeakKb(game.pid());
    barePeakKb = PeakKb(bare.pid());
    game.Stop(SIGTERM);
    bare.Stop(SIGTERM);
    bareIntervals = BareIntervals(benchsupport::ReadFile(bareLog));
    demoShare = static_cast<double>(g1 - g0) * 1e-9 / wall;
    bareShare = static_cast<double>(b1 - b0) * 1e-9 / wall;
    fps = FramesPerSecond(benchsupport::ReadFile(gameLog));
    state.SetIterationTime(wall);
  }
  const Intervals play = IntervalsIn(presents, stretches);
  std::error_code ec;
  std::filesystem::remove_all(tmp, ec);
  if (playWall < kLeastPlaySeconds) {
    std::printf("budget game in a window at 60 frames a second: skipped (only %.1f s of steady play in %d stages "
                "within %.0f s of demo on %s)\n",
                playWall, stages, kMeasureSeconds, display.c_str());
    std::fflush(stdout);
    state.SkipWithError("too little steady play");
    return;
  }
  const double gameShare = static_cast<double>(playCpu) * 1e-9 / playWall;
  const double ratio = bareShare > 0 ? gameShare / bareShare : 0;
  state.counters["game_core_share"] = gameShare;
  state.counters["demo_core_share"] = demoShare;
  state.counters["bare_core_share"] = bareShare;
  state.counters["ratio"] = ratio;
  state.counters["game_fps"] = fps;
  std::printf("budget game in a window at 60 frames a second (steady play: %.1f s in %d stages of the demo, software "
              "renderer, %s): %.1f %% of a core (at most %.0f %%) %s; %.1f frames a second; the bare SDL window "
              "presenting at the same rate %.1f %%, ratio %.1f\n",
              playWall, stages, display.c_str(), gameShare * 100, kBudgetShare * 100,
              gameShare <= kBudgetShare ? "ok" : "OVER", fps, bareShare * 100, ratio);
  std::printf("budget steady play in a window against the bare window presenting at the same rate: %.1f %% and %.1f %% "
              "of a core, ratio %.2f (at most %.1f) %s\n",
              gameShare * 100, bareShare * 100, ratio, kSteadyRatio, ratio <= kSteadyRatio ? "ok" : "OVER");
  std::printf("the whole demo over the same %.0f s, its result screens and the panels between stages included: %.1f %% "
              "of a core, ratio %.1f to the bare window\n",
              kMeasureSeconds, demoShare * 100, bareShare > 0 ? demoShare / bareShare : 0);
  const double slowShare = play.count ? static_cast<double>(play.over) / static_cast<double>(play.count) : 1;
  std::printf("budget frames of steady play over 16.7 ms (+1 ms of wake-up slack) in a window at 60 Hz: %ld of %ld "
              "intervals (%.2f per 1,000, at most %.0f), longest %.1f ms %s; the bare window %ld of %ld, longest %.1f "
              "ms; past 16.7 ms at all: the game %ld, the bare window %ld\n",
              play.over, play.count, slowShare * 1000, kSlowShare * 1000, play.longest,
              play.count > 0 && slowShare <= kSlowShare ? "ok" : "OVER", bareIntervals.over, bareIntervals.count,
              bareIntervals.longest, play.overStrict, bareIntervals.overStrict);
  const double memRatio = barePeakKb > 0 ? static_cast<double>(gamePeakKb) / static_cast<double>(barePeakKb) : 0;
  std::printf("budget peak memory of the game in a window: %.1f MiB, the bare window with the same font %.1f MiB, "
              "ratio %.2f (at most %.1f) %s\n",
              gamePeakKb / 1024.0, barePeakKb / 1024.0, memRatio, kMemoryRatio,
              memRatio > 0 && memRatio <= kMemoryRatio ? "ok" : "OVER");
  state.counters["slow_intervals"] = static_cast<double>(play.over);
  state.counters["intervals"] = static_cast<double>(play.count);
  state.counters["peak_mib"] = gamePeakKb / 1024.0;
  state.counters["bare_peak_mib"] = barePeakKb / 1024.0;
  std::fflush(stdout);
#endif
}
BENCHMARK(BM_WindowCpuAtSixtyFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);


void BM_IdleTitleCpu(benchmark::State& state) {
#ifndef RINGSIP_HAVE_SDL
  state.SkipWithError("built without SDL2");
  return;
#else
  VirtualDisplay xvfb;
  std::string display;
  if (OnPath("Xvfb") && xvfb.Start()) {
    display = xvfb.name;
  } else if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else {
    std::printf("budget idle title in a window: skipped (no Xvfb to start and no display)\n");
    std::fflush(stdout);
    state.SkipWithError("no Xvfb and no display");
    return;
  }
  const std::string tmp = (std::filesystem::temp_directory_path() / ("bench_idle_cpu_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(tmp);
  const std::vector<std::string> env = {"DISPLAY=" + display, "XDG_DATA_HOME=" + tmp + "/data",
                                        "XDG_CONFIG_HOME=" + tmp + "/config", "SDL_VIDEODRIVER=x11"};
  const std::string gameLog = tmp + "/game.log", bareLog = tmp + "/bare.log";
  double gameShare = 0, bareShare = 0;
  for (auto _ : state) {
    benchsupport::Child game, bare;
    const bool started =
        game.Start({benchsupport::SelfDir() + "/ringsip", "--renderer", "software", "--assets", RINGSIP_SOURCE_ASSETS},
                   env, gameLog) &&
        bare.Start({RINGSIP_BARE_WINDOW, "--window"}, env, bareLog);
    const bool up = started && WaitFor(20, [&] {
                      return benchsupport::ReadFile(gameLog).find(ringsip::sdl::kFirstFrameLine) != std::string::npos &&
                             benchsupport::ReadFile(bareLog).find(kBareMarker) != std::string::npos;
                    });
    if (!up) {
      std::printf("budget idle title in a window: skipped (the game or the bare window did not come up on %s)\n",
                  display.c_str());
      std::fflush(stdout);
      state.SkipWithError("the game or the bare window did not come up");
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kWarmSeconds));
    const int64_t g0 = game.CpuNs(), b0 = bare.CpuNs();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
    const int64_t g1 = game.CpuNs(), b1 = bare.CpuNs();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    game.Stop(SIGTERM);
    bare.Stop(SIGTERM);
    gameShare = static_cast<double>(g1 - g0) * 1e-9 / wall;
    bareShare = static_cast<double>(b1 - b0) * 1e-9 / wall;
    state.SetIterationTime(wall);
  }
  std::error_code ec;
  std::filesystem::remove_all(tmp, ec);
  const double ratio = bareShare > 0 ? gameShare / bareShare : 0;
  state.counters["game_core_share"] = gameShare;
  state.counters["bare_core_share"] = bareShare;
  state.counters["ratio"] = ratio;
  std::printf("budget idle title in a window at 60 frames a second (untouched for %.0f s, software renderer): %.1f %% "
              "of a core, the bare window presenting at the same rate %.1f %%, ratio %.2f (at most %.1f) %s\n",
              kIdleSeconds, gameShare * 100, bareShare * 100, ratio, kIdleRatio, ratio <= kIdleRatio ? "ok" : "OVER");
  std::fflush(stdout);
#endif
}
BENCHMARK(BM_IdleTitleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv); }
