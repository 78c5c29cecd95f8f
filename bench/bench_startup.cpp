// Start-up: from process start to the first title frame presented, on SDL's offscreen driver
// with SDL's software renderer, against a bare program doing the same work the same way.
//
// The program runs as `ringsip --headless` with a screenshot far in the future (so it stays on
// the title and leaves the player's save alone) and is timed to its log line "first frame
// presented". The floor is bench/support/BareWindow.cpp (`bare_window --once`): a program of SDL2,
// SDL2_ttf and fontconfig alone that opens the same 720 x 1280 window on the same software
// renderer, finds and opens the same font, and presents one frame with one line of text. Both are
// started in the same run, alternately, several times; the medians are compared (the game may
// take at most 1.5 times as long) and the spread of each is printed.
//
// Where the game's time goes: the loader (from the spawn to main, read from the game's start-up
// log line, which says when main began on the same clock), then the parts the game times itself
// (window, fonts, settings and save, scene, sounds, stages, pictures, first frame), medians over
// the runs. Beside that the shared libraries each program maps and its page faults.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef RINGSIP_HAVE_SDL
#include "platform/sdl/SdlPlatform.h"
#endif
#include "bench/support/Frames.h"
#include "bench/support/Process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetRatio = 1.5;
constexpr int kRuns = 9;

struct Run {
  double ms = -1;           // spawn to the marker line; negative: it did not get there
  double spawnedAt = 0;     // steady clock, ms
  std::string text;         // its standard error up to the end of the line after the marker
  int libraries = 0;        // shared objects mapped when the marker came
  long pageFaults = 0;      // minor and major, until it was ended
};

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

int MappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash);
    if (file.find(".so") != std::string::npos) files.insert(file);
  }
  return static_cast<int>(files.size());
}

// Runs `args` until the line `marker` (and, when `then` is given, the line starting with it that
// follows) is on its standard error; the child is then ended.
Run SpawnToLine(std::vector<std::string> args, const std::string& marker, const std::string& then = {}) {
  Run run;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 2);
  posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
  const auto a = Clock::now();
  run.spawnedAt = std::chrono::duration<double, std::milli>(a.time_since_epoch()).count();
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipeFd[1]);
  if (rc != 0) {
    ::close(pipeFd[0]);
    return run;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
    if (n <= 0) break;
    run.text.append(buf, static_cast<size_t>(n));
    const size_t at = run.text.find(marker);
    if (at == std::string::npos) continue;
    if (run.ms < 0) {
      run.ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
      run.libraries = MappedLibraries(pid);
    }
    if (then.empty()) break;
    const size_t next = run.text.find(then, at);
    if (next != std::string::npos && run.text.find('\n', next) != std::string::npos) break;
  }
  ::kill(pid, SIGKILL);
  ::close(pipeFd[0]);
  int status = 0;
  rusage use{};
  ::wait4(pid, &status, 0, &use);
  run.pageFaults = use.ru_minflt + use.ru_majflt;
  return run;
}

// "main at T ms; name A ms, name B ms, ...; D ms from main" into the parts, with "loader" the
// time from the spawn to T.
std::vector<std::pair<std::string, double>> Parts(const std::string& summary, double spawnedAt) {
  std::vector<std::pair<std::string, double>> out;
  const size_t semi = summary.find(';');
  if (summary.rfind("main at ", 0) != 0 || semi == std::string::npos) return out;
  out.emplace_back("loader and libraries", std::atof(summary.c_str() + 8) - spawnedAt);
  const size_t end = summary.find(';', semi + 1);
  std::string list = summary.substr(semi + 1, end == std::string::npos ? std::string::npos : end - semi - 1);
  for (size_t p = 0; p < list.size();) {
    size_t comma = list.find(',', p);
    if (comma == std::string::npos) comma = list.size();
    std::string item = list.substr(p, comma - p);
    p = comma + 1;
    const size_t ms = item.rfind(" ms");
    const size_t sp = ms == std::string::npos ? std::string::npos : item.rfind(' ', ms - 1);
    if (sp == std::string::npos) continue;
    const size_t first = item.find_first_not_of(' ');
    out.emplace_back(item.substr(first, sp - first), std::atof(item.c_str() + sp + 1));
  }
  return out;
}

std::string Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f-%.1f", v.front(), v.back());
  return buf;
}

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
  const std::vector<std::string> bare = {RINGSIP_BARE_WINDOW, "--once"};
  std::vector<double> gameMs, bareMs, gameFaults, bareFaults, gameLibs, bareLibs;
  std::map<std::string, std::vector<double>> parts;
  std::vector<std::string> order;
  for (auto _ : state) {
    // Alternate, so both see the same machine.
    for (int i = 0; i < kRuns; ++i) {
      const Run g = SpawnToLine(game, ringsip::sdl::kFirstFrameLine, ringsip::sdl::kStartupLine);
      const Run b = SpawnToLine(bare, "bare: presented");
      if (g.ms < 0 || b.ms < 0) {
        state.SkipWithError(g.ms < 0 ? "the game did not start and present its first frame" : "the bare program failed");
        std::remove(shot.c_str());
        return;
      }
      gameMs.push_back(g.ms);
      bareMs.push_back(b.ms);
      gameFaults.push_back(static_cast<double>(g.pageFaults));
      bareFaults.push_back(static_cast<double>(b.pageFaults));
      gameLibs.push_back(g.libraries);
      bareLibs.push_back(b.libraries);
      const size_t at = g.text.find(ringsip::sdl::kStartupLine);
      if (at != std::string::npos) {
        const size_t from = at + std::strlen(ringsip::sdl::kStartupLine);
        for (auto& [name, ms] : Parts(g.text.substr(from, g.text.find('\n', from) - from), g.spawnedAt)) {
          if (!parts.count(name)) order.push_back(name);
          parts[name].push_back(ms);
        }
      }
    }
    state.SetIterationTime(benchsupport::Median(gameMs) / 1000.0);
  }
  std::remove(shot.c_str());
  const double g = benchsupport::Median(gameMs), b = benchsupport::Median(bareMs);
  const double ratio = b > 0 ? g / b : 0;
  state.counters["game_ms"] = g;
  state.counters["floor_ms"] = b;
  state.counters["ratio"] = ratio;
  state.counters["budget_ratio"] = kBudgetRatio;
  std::printf("budget start-up to first title frame: %.1f ms (%s over %d runs), floor %.1f ms (%s; the same window "
              "on the same software renderer, the same font, one frame with one line of text), ratio %.2f (at most "
              "%.1f) %s\n",
              g, Spread(gameMs).c_str(), kRuns, b, Spread(bareMs).c_str(), ratio, kBudgetRatio,
              ratio <= kBudgetRatio ? "ok" : "OVER");
  std::string where;
  for (const std::string& name : order) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%s %.1f", where.empty() ? "" : ", ", name.c_str(), benchsupport::Median(parts[name]));
    where += buf;
  }
  std::printf("start-up of the game, medians in ms: %s\n", where.c_str());
  std::printf("start-up: shared libraries mapped %.0f (floor %.0f), page faults %.0f (floor %.0f)\n",
              benchsupport::Median(gameLibs), benchsupport::Median(bareLibs), benchsupport::Median(gameFaults),
              benchsupport::Median(bareFaults));
  std::fflush(stdout);
#endif
}
BENCHMARK(BM_StartupToFirstTitleFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv); }
