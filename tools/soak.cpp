// The soak: the headless demo plays many stages in one process over a save file, the pilot tapping
// through every panel that comes (daily rewards, jackpots, gift boxes, results and failures), and
// prints what it went through. It fails
//   - when no stage ends within a minute of game time (a hang: a panel nobody closes, a stage
//     that never ends),
//   - when the resident memory after the first 100 stages grows by 1 MB or more,
//   - when the best score of a save past 2^25 does not count on exactly (a float would lose its
//     last digits there: the score and the best are whole numbers all the way).
//
//   soak --prefs FILE [--assets DIR] [--stages N] [--seed N] [--clock T]
//
// FILE should hold a best score past 2^25 (tools/savegen --score); the run's score starts there,
// as after a long run of clears. From the hundredth start on, every tenth start fumbles (the line
// held into the arcs), so that failures and the fail panel come as well; every gift box that comes
// is opened (the pilot then closes its window); every thousand stages the game starts again in
// this process on the next day, so the daily reward comes again and the scene is built anew. Exit
// code 0 when every check held.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "engine/Clock.h"
#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"
#include "harness/ScenarioRunner.h"

namespace {

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads the runner's JSON lines as they are written and keeps the figures; holds no more than one line.
class Watch final : public std::streambuf {
 public:
  long stages = 0, clears = 0, fails = 0, starts = 0;
  double lastEnd = 0, now = 0;
  std::map<std::string, long> panels, taps;
  bool giftWaiting = false;  // the gift box is up and nobody has opened it yet
  long bestStart = -1, best = -1, bestRises = 0;
  std::string scoreFault;

 protected:
  int overflow(int c) override {
    if (c == '\n') {
      Line();
      line_.clear();
    } else if (c != EOF) {
      line_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  void Line() {
    const std::string_view l = line_;
    const bool phase = l.find("\"type\":\"phase\"") != std::string_view::npos;
    const bool panel = l.find("\"type\":\"panel\"") != std::string_view::npos && l.find("\"shown\":true") != std::string_view::npos;
    const bool tap = l.find("\"type\":\"tap\"") != std::string_view::npos;
    const bool profile = l.find("\"type\":\"profile\"") != std::string_view::npos;
    if (!phase && !panel && !tap && !profile) return;
    const nlohmann::json j = nlohmann::json::parse(line_, nullptr, false);
    if (j.is_discarded()) return;
    now = j.value("t", now);
    if (phase) {
      const std::string v = j.value("value", "");
      if (v == "game") ++starts;
      if (v == "clear" || v == "fail") {
        ++stages;
        (v == "clear" ? clears : fails)++;
        lastEnd = now;
      }
    } else if (panel) {
      const std::string name = j.value("name", "");
      ++panels[name];
      if (name == "gift") giftWaiting = true;
      if (name == "giftwindow") giftWaiting = false;
    } else if (tap) {
      ++taps[j.value("name", "")];
    } else {
      const long high = j.value("highScore", 0L), score = j.value("score", 0L);
      if (bestStart < 0) bestStart = best = high;
      if (high != best) {
        // The best moves on only to the run's score, a whole number of points (stages and stars
        // are worth tens) above the best before it.
        if (high < best || high != score || (high - best) % 10 != 0)
          scoreFault = "best " + std::to_string(best) + " -> " + std::to_string(high) + " at score " + std::to_string(score);
        best = high;
        ++bestRises;
      }
    }
  }
  std::string line_;
};

int Usage(const char* why) {
  std::fprintf(stderr, "soak: %s\nusage: soak --prefs FILE [--assets DIR] [--stages N] [--seed N] [--clock T]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ringsip::ScenarioOptions options;
  long target = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i + 1 >= argc) return Usage(("a value after " + std::string(a)).c_str());
    const char* v = argv[++i];
    if (a == "--prefs") options.launch.prefsPath = v;
    else if (a == "--assets") options.launch.assets = v;
    else if (a == "--stages") target = std::atol(v);
    else if (a == "--seed") options.launch.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--clock") {
      options.launch.clock = eng::DateTime::ParseIso(v);
      if (!options.launch.clock) return Usage("--clock takes YYYY-MM-DDTHH:MM:SS");
    } else return Usage(("unknown argument " + std::string(a)).c_str());
  }
  if (options.launch.prefsPath.empty()) return Usage("--prefs FILE is needed");
  options.launch.logToStderr = false;
  options.launch.logToFile = false;

  Watch watch;
  std::ostream out(&watch);
  auto owned = std::make_unique<ringsip::ScenarioRunner>(out, options);
  std::string error;
  if (!owned->Start(&error)) {
    std::fprintf(stderr, "soak: %s\n", error.c_str());
    return 1;
  }
  // The run's score starts at the saved best, as after a long run of clears.
  if (UserInfo::Manager) UserInfo::Manager->MyScore = UserInfo::Manager->HighScore;
  const long savedBest = UserInfo::Manager ? UserInfo::Manager->HighScore : 0;

  constexpr double kWatchdog = 60;  // game seconds without a stage ending
  constexpr long kSettled = 100;    // stages before the memory is taken as settled
  long rssSettled = 0, rssPeak = 0, heapSettled = 0;
  bool hung = false;
  long reported = 0;
  // From the hundredth start on (the best score has counted on past 2^25 by then), every tenth
  // start the player fumbles: the line held into the arcs until the stage fails, and the pilot goes
  // on from the fail panel.
  constexpr long kFumbleEvery = 10, kFumbleFrom = 100;
  std::vector<ringsip::ScenarioCommand> fumble;
  ringsip::ScenarioParseError perr;
  ringsip::ParseScenario("wait 1\npress\nwait 8\nrelease\n", fumble, perr);
  long fumbledAt = 0, fumbles = 0;
  double gameTimeBefore = 0;  // game time of the scenes before the one running
  // The pilot leaves the gift box alone (the demo shows play); the soak opens every box that
  // comes, and the pilot then closes its window.
  std::vector<ringsip::ScenarioCommand> openGift;
  ringsip::ParseScenario("tap gift.open\n", openGift, perr);
  long giftsOpened = 0;
  bool giftDue = false;
  const auto wallStart = std::chrono::steady_clock::now();
  auto goOn = [&] {
    if (watch.now - watch.lastEnd > kWatchdog) {
      hung = true;
      return false;
    }
    if (watch.stages >= kSettled && rssSettled == 0) {
      rssSettled = ResidentKb();
      heapSettled = static_cast<long>(mallinfo2().uordblks / 1024);
    }
    if (rssSettled > 0) rssPeak = std::max(rssPeak, ResidentKb());
    if (watch.stages >= reported + 1000) {
      reported = watch.stages;
      std::printf("soak: %ld stages, %.1f h of game time, resident %ld kB\n", watch.stages, (gameTimeBefore + watch.now) / 3600, ResidentKb());
      std::fflush(stdout);
    }
    if (watch.giftWaiting) {
      watch.giftWaiting = false;
      giftDue = true;
      return false;
    }
    if (watch.starts >= kFumbleFrom && watch.starts % kFumbleEvery == kFumbleEvery - 1 && watch.starts != fumbledAt) {
      fumbledAt = watch.starts;
      return false;
    }
    return watch.stages < target;
  };
  // Every thousand stages the game starts again, in this process, on the next day at noon: the
  // daily reward comes again, and a scene built anew over and over must not leak.
  constexpr long kNewDayEvery = 1000;
  const eng::DateTime firstDay = options.launch.clock ? *options.launch.clock : eng::DateTime::ParseIso("2024-06-01T12:00:00").value();
  long newDays = 0;
  while (!hung && watch.stages < target) {
    if (watch.stages >= (newDays + 1) * kNewDayEvery) {
      ++newDays;
      gameTimeBefore += watch.now;
      owned->Finish();
      owned.reset();
      options.launch.clock = eng::DateTime::FromSecondsSinceEpoch(firstDay.SecondsSinceEpoch() + newDays * 86400);
      owned = std::make_unique<ringsip::ScenarioRunner>(out, options);
      if (!owned->Start(&error)) {
        std::fprintf(stderr, "soak: a new start failed: %s\n", error.c_str());
        return 1;
      }
      // The new scene's game time starts again from 0.
      watch.now = watch.lastEnd = 0;
    }
    ringsip::ScenarioRunner& runner = *owned;
    runner.RunDemo(1e9, goOn);
    if (giftDue && !hung) {
      giftDue = false;
      ++giftsOpened;
      runner.Run(openGift);
      continue;
    }
    if (fumbledAt == watch.starts && watch.stages < target && !hung) {
      ++fumbles;
      runner.Run(fumble);
    }
  }
  owned->Finish();
  const long heapEnd = static_cast<long>(mallinfo2().uordblks / 1024);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const long rssEnd = ResidentKb();

  std::string panels, taps;
  for (const auto& [name, n] : watch.panels) panels += " " + name + " " + std::to_string(n);
  for (const auto& [name, n] : watch.taps) taps += " " + name + " " + std::to_string(n);
  std::printf("soak: %ld stages (%ld cleared, %ld failed) in %.1f h of game time, %.0f s of wall time\n", watch.stages,
              watch.clears, watch.fails, (gameTimeBefore + watch.now) / 3600, wall);
  std::printf("soak: %ld starts, %ld of them fumbled on purpose; %ld gift boxes opened; %ld new days started anew\n",
              watch.starts, fumbles, giftsOpened, newDays);
  std::printf("soak: panels shown:%s\n", panels.c_str());
  std::printf("soak: the pilot tapped:%s\n", taps.c_str());
  std::printf("soak: resident memory after %ld stages %ld kB, highest after it %ld kB, at the end %ld kB: grew %ld kB\n",
              kSettled, rssSettled, rssPeak, rssEnd, rssPeak - rssSettled);
  std::printf("soak: heap in use after %ld stages %ld kB, at the end %ld kB\n", kSettled, heapSettled, heapEnd);

  // The best score as a restart finds it.
  owned.reset();
  std::string err;
  long fileBest = -1;
  if (auto disk = eng::SqlitePrefStore::Open(options.launch.prefsPath, &err)) {
    auto previous = eng::Prefs::Use(disk);
    fileBest = SmartPlayerPrefs::GetInt("HighScore", -1);
    eng::Prefs::Use(previous);
  }
  std::printf("soak: best score from %ld (2^25 = %d) to %ld in %ld steps; the save holds %ld\n", savedBest, 1 << 25,
              watch.best, watch.bestRises, fileBest);

  bool ok = true;
  if (hung) {
    std::printf("soak: FAILED: no stage ended in %.0f s of game time (the last at %.1f s)\n", kWatchdog, watch.lastEnd);
    ok = false;
  }
  if (watch.stages < target) {
    std::printf("soak: FAILED: %ld of %ld stages\n", watch.stages, target);
    ok = false;
  }
  if (rssSettled == 0 || rssPeak - rssSettled >= 1024) {
    std::printf("soak: FAILED: resident memory grew by 1 MB or more after the first %ld stages\n", kSettled);
    ok = false;
  }
  if (!watch.scoreFault.empty() || watch.bestRises == 0 || fileBest != watch.best) {
    std::printf("soak: FAILED: the best score did not count on exactly past %ld (%s)\n", savedBest,
                watch.scoreFault.empty() ? "it stood still or the save holds another" : watch.scoreFault.c_str());
    ok = false;
  }
  std::printf("soak: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
