// The kill test: plays the headless game on one save over and over and kills it with SIGKILL,
// right after each single write to the save (through the hook library, libringsip_killhook.so) or
// at random moments, then checks what a restart would find with the game's own store and profile:
//
//   - the database opens (the game's store takes it, nothing moved aside) and passes
//     PRAGMA integrity_check;
//   - every hashed value matches its companions;
//   - the table is a state the game committed (after a write kill: exactly the last one before it);
//   - nothing went back from the start (stages reached, marks, owned avatars, collectibles);
//   - the change from the start is a sum of whole operations, each at most once: every commit of
//     the uninterrupted run, one after the other, is one operation of the game with its price and
//     its goods (a purchase with what it buys, a mark with what it pays, a day's reward once, ...).
//
//   killtest --game PROGRAM --hook LIBRARY --assets DIR --start SAVE --name NAME
//            (--script FILE | --demo SECONDS) [--clock T] [--seed N]
//            [--writes] [--random N] [--random-seed N] [--jobs N] [--work DIR] [--verbose]
//
// SAVE is copied for every run (with SAVE's ".gameservice.db" beside it when there is one). The
// last line is the summary: "kill test NAME: kills K, points P, bad B"; exit code 0 only for B = 0.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/SqlitePrefStore.h"
#include "kill_ledger.h"
#include "kill_state.h"
#include "ui/PanelDaily.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace killcheck;

struct Options {
  std::string game, hook, assets, start, name = "kill", script, clock, seed, work;
  double demo = 0;
  bool writes = false;
  int random = 0;
  unsigned randomSeed = 17;
  int jobs = 2;
  bool verbose = false;
};

// ---- the record of the uninterrupted run ----

struct Record {
  long writes = 0;
  std::vector<std::pair<long, std::string>> states;  // after the write that committed it
  // The state the file holds after `n` writes: the last one committed by then.
  const std::string* After(long n, const std::string& start) const {
    const std::string* s = &start;
    for (const auto& [w, text] : states)
      if (w <= n) s = &text;
    return s;
  }
};

Record ReadRecord(const std::string& path) {
  Record r;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("write ", 0) == 0) {
      r.writes = std::max(r.writes, std::atol(line.c_str() + 6));
    } else if (line.rfind("state ", 0) == 0) {
      const size_t sp = line.find(' ', 6);
      r.states.emplace_back(std::atol(line.c_str() + 6), sp == std::string::npos ? "" : line.substr(sp + 1));
    }
  }
  return r;
}

// ---- a save on disk ----

struct Disk {
  std::string error;  // empty when it opened and passed its check
  std::string state;
};

Disk ReadDisk(const std::string& path) {
  Disk d;
  if (!fs::exists(path)) return d;  // killed before the file was made: an empty state
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    d.error = std::string("does not open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return d;
  }
  sqlite3_stmt* q = nullptr;
  std::string check;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(q, 0);
      check += (check.empty() ? "" : "; ") + std::string(t ? reinterpret_cast<const char*>(t) : "");
    }
  }
  sqlite3_finalize(q);
  if (check != "ok") d.error = "integrity_check: " + (check.empty() ? std::string(sqlite3_errmsg(db)) : check);
  q = nullptr;
  if (d.error.empty()) {
    if (sqlite3_prepare_v2(db, killstate::kSelect, -1, &q, nullptr) == SQLITE_OK)
      d.state = killstate::Rows(q, sqlite3_step);
    else if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'prefs'", -1, &q, nullptr) == SQLITE_OK &&
             sqlite3_step(q) == SQLITE_ROW)
      d.error = std::string("the prefs table does not read: ") + sqlite3_errmsg(db);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  if (!d.error.empty()) return d;
  // The game's own store takes it as it is.
  std::string err;
  auto store = eng::SqlitePrefStore::Open(path, &err);
  if (!store) d.error = "the game's store does not open it: " + err;
  store.reset();
  for (const auto& e : fs::directory_iterator(fs::absolute(path).parent_path()))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) d.error = "the game's store moved it aside";
  return d;
}

// ---- running the game ----

std::vector<std::string> GameArgs(const Options& o, const std::string& prefs) {
  std::vector<std::string> a{o.game, "--headless", "--prefs", prefs, "--assets", o.assets};
  if (!o.script.empty()) a.insert(a.end(), {"--script", o.script});
  else a.insert(a.end(), {"--demo", "--after", std::to_string(o.demo)});
  if (!o.clock.empty()) a.insert(a.end(), {"--clock", o.clock});
  if (!o.seed.empty()) a.insert(a.end(), {"--seed", o.seed});
  return a;
}

// Starts the game in `dir` on a copy of the start save; its pid, or -1.
pid_t Spawn(const Options& o, const fs::path& dir, const std::vector<std::string>& env) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(o.start, dir / "p.db");  // the start save, as it was before every run
  const std::string gs = fs::path(o.start).replace_extension(".gameservice.db");
  if (fs::exists(gs)) fs::copy_file(gs, dir / "p.gameservice.db");
  std::vector<std::string> args = GameArgs(o, (dir / "p.db").string());
  std::vector<char*> argv, envp;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("RINGSIP_KILL_", 0) != 0 && std::string_view(*e).rfind("LD_PRELOAD=", 0) != 0) all.emplace_back(*e);
  all.insert(all.end(), env.begin(), env.end());
  all.push_back("LD_PRELOAD=" + o.hook);
  all.push_back("RINGSIP_KILL_DB=p.db");
  for (auto& s : all) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, o.game.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "killtest: %s\nusage: killtest --game PROGRAM --hook LIBRARY --assets DIR --start SAVE --name NAME\n"
               "                (--script FILE | --demo SECONDS) [--clock T] [--seed N] [--writes] [--random N]\n"
               "                [--random-seed N] [--jobs N] [--work DIR] [--verbose]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game") o.game = next();
    else if (a == "--hook") o.hook = next();
    else if (a == "--assets") o.assets = next();
    else if (a == "--start") o.start = next();
    else if (a == "--name") o.name = next();
    else if (a == "--script") o.script = next();
    else if (a == "--demo") o.demo = std::atof(next().c_str());
    else if (a == "--clock") o.clock = next();
    else if (a == "--seed") o.seed = next();
    else if (a == "--writes") o.writes = true;
    else if (a == "--random") o.random = std::atoi(next().c_str());
    else if (a == "--random-seed") o.randomSeed = static_cast<unsigned>(std::atol(next().c_str()));
    else if (a == "--jobs") o.jobs = std::max(1, std::atoi(next().c_str()));
    else if (a == "--work") o.work = next();
    else if (a == "--verbose") o.verbose = true;
    else return Usage(("unknown argument " + std::string(a)).c_str());
  }
  if (o.game.empty() || o.hook.empty() || o.assets.empty() || o.start.empty()) return Usage("--game, --hook, --assets and --start are needed");
  if (o.script.empty() == (o.demo <= 0)) return Usage("one of --script FILE and --demo SECONDS");
  if (!o.writes && o.random <= 0) return Usage("--writes, --random N or both");
  std::string error;
  if (!eng::Settings::Load(o.assets + "/settings.json", &error)) {
    std::fprintf(stderr, "killtest: cannot read the settings: %s\n", error.c_str());
    return 1;
  }
  GPGSIds::Load();
  SmartPlayerPrefs::Init();
  eng::Log::SetStderr(false);  // the profile says what it repairs in the states it reads
  const fs::path work = o.work.empty() ? fs::temp_directory_path() / ("ringsip-kill-" + o.name + "-" + std::to_string(getpid())) : fs::path(o.work);
  fs::create_directories(work);

  // The start and the uninterrupted run, recorded.
  const Disk startDisk = ReadDisk(o.start);
  if (!startDisk.error.empty()) {
    std::fprintf(stderr, "killtest: the start save %s: %s\n", o.start.c_str(), startDisk.error.c_str());
    return 1;
  }
  const fs::path recordDir = work / "record";
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t recordPid = Spawn(o, recordDir, {"RINGSIP_KILL_RECORD=" + (work / "record.txt").string()});
  fs::remove(work / "record.txt");
  if (recordPid < 0 || Wait(recordPid) != 0) {
    std::fprintf(stderr, "killtest: the uninterrupted run failed (see %s)\n", (recordDir / "err.txt").c_str());
    return 1;
  }
  double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const Record record = ReadRecord((work / "record.txt").string());
  if (o.random > 0) {
    // The random moments fall within a run as long as one without the record.
    const auto t1 = std::chrono::steady_clock::now();
    const pid_t plain = Spawn(o, work / "plain", {});
    if (plain < 0 || Wait(plain) != 0) {
      std::fprintf(stderr, "killtest: the uninterrupted run failed (see %s)\n", (work / "plain" / "err.txt").c_str());
      return 1;
    }
    runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  }

  int bad = 0;
  std::mutex mu;
  auto report = [&](const std::string& what, const std::string& why) {
    ++bad;
    std::printf("BAD %s: %s\n", what.c_str(), why.c_str());
  };

  // Every commit of the uninterrupted run is one whole operation.
  std::map<std::string, int> operations;
  {
    Ledger ledger;
    View prev = ViewOf(ParseState(startDisk.state));
    for (const auto& [w, text] : record.states) {
      View next = ViewOf(ParseState(text));
      const std::string op = ledger.Classify(prev, next);
      if (op.starts_with("!")) report("commit after write " + std::to_string(w), op.substr(1));
      else ++operations[op];
      const std::string hashes = CheckHashes(next.raw);
      if (!hashes.empty()) report("commit after write " + std::to_string(w), "hashes:" + hashes);
      prev = std::move(next);
    }
  }
  std::set<std::string> committed{startDisk.state};
  for (const auto& s : record.states) committed.insert(s.second);
  const View startView = ViewOf(ParseState(startDisk.state));

  // One killed run: what it left must be committed, whole and readable.
  // A bad point's folder (its save, the game's lines and errors) is kept for a look.
  auto keep = [&](const fs::path& dir) {
    const fs::path kept = work / ("bad-" + std::to_string(bad));
    std::error_code ec;
    fs::rename(dir, kept, ec);
    std::printf("    kept in %s\n", kept.c_str());
  };
  auto checkKilled = [&](const std::string& what, const fs::path& dir, const std::string* expected) {
    auto fault = [&](const std::string& w, const std::string& why) {
      report(w, why);
      keep(dir);
    };
    const Disk disk = ReadDisk((dir / "p.db").string());
    if (!disk.error.empty()) return fault(what, disk.error);
    if (expected && disk.state != *expected) return fault(what, "the file is not the state committed last before the kill");
    if (!committed.count(disk.state)) return fault(what, "the file is no state the game committed");
    const Table t = ParseState(disk.state);
    const std::string hashes = CheckHashes(t);
    if (!hashes.empty()) return fault(what, "hashes:" + hashes);
    const View v = ViewOf(t);
    if (v.user.MaxStage < startView.user.MaxStage) return fault(what, "the stage reached went back");
    for (const auto& [k, row] : startView.raw)
      if (!IsCompanion(k) && !IsProfileKey(k) && !Unpaid(k) && !v.Has(k) && k != PanelDaily::TodayKey) return fault(what, "mark " + k + " went away");
    for (int i = 1; i < UserInfo::AvatarMax; ++i)
      if (startView.user.AvatarArray[i] && !v.user.AvatarArray[i]) return fault(what, "an owned avatar went away");
    if (!o.verbose) fs::remove_all(dir);
  };

  // The kill points, a few at a time.
  struct Point {
    long afterWrite = 0;    // a write kill
    double afterSeconds = 0;  // a kill at a moment
  };
  std::vector<Point> points;
  if (o.writes)
    for (long n = 1; n <= record.writes; ++n) points.push_back({n, 0});
  std::mt19937 rng(o.randomSeed);
  std::uniform_real_distribution<double> moment(0.0, runSeconds);
  for (int i = 0; i < o.random; ++i) points.push_back({0, moment(rng)});

  int extraPoints = 0;  // moments drawn again (guarded by mu, as the list)
  size_t nextPoint = 0;
  std::atomic<int> kills{0};
  auto worker = [&](int id) {
    for (;;) {
      size_t i;
      Point p;
      {
        std::lock_guard lock(mu);
        if (nextPoint >= points.size()) break;
        i = nextPoint++;
        p = points[i];
      }
      const fs::path dir = work / ("run" + std::to_string(id));
      std::vector<std::string> env;
      if (p.afterWrite > 0) env.push_back("RINGSIP_KILL_AFTER_WRITE=" + std::to_string(p.afterWrite));
      const pid_t pid = Spawn(o, dir, env);
      if (pid < 0) {
        std::lock_guard lock(mu);
        report("point " + std::to_string(i), "the game did not start");
        continue;
      }
      if (p.afterWrite == 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(p.afterSeconds));
        ::kill(pid, SIGKILL);
      }
      const int status = Wait(pid);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      std::lock_guard lock(mu);
      // A run that ended before its moment came is checked as it ended, and another moment is drawn.
      if (!killed && p.afterWrite == 0 && extraPoints < o.random) {
        ++extraPoints;
        points.push_back({0, moment(rng) * 0.9});
      }
      const std::string what = p.afterWrite > 0 ? "kill after write " + std::to_string(p.afterWrite)
                                                : "kill at " + std::to_string(p.afterSeconds) + " s";
      if (killed) ++kills;
      else if (p.afterWrite > 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report(what, "the game was not killed there (status " + std::to_string(status) + ")");
        continue;
      }
      const std::string* expected = p.afterWrite > 0 ? record.After(p.afterWrite, startDisk.state) : nullptr;
      checkKilled(what, dir, expected);
    }
  };
  std::vector<std::thread> pool;
  for (int j = 0; j < o.jobs; ++j) pool.emplace_back(worker, j);
  for (auto& t : pool) t.join();
  if (!o.verbose && bad == 0) fs::remove_all(work);
  if (bad > 0) std::printf("kill test %s: the bad points' folders are in %s\n", o.name.c_str(), work.c_str());

  std::string ops;
  for (const auto& [op, n] : operations) ops += (ops.empty() ? "" : ", ") + op + " " + std::to_string(n);
  std::printf("kill test %s: %zu commits of %ld writes (%s)\n", o.name.c_str(), record.states.size(), record.writes, ops.c_str());
  std::printf("kill test %s: kills %d, points %zu, bad %d\n", o.name.c_str(), kills.load(), points.size(), bad);
  if (o.random > 0 && kills.load() < o.random)
    std::printf("kill test %s: only %d of the %d random moments came before the run ended\n", o.name.c_str(), kills.load(), o.random);
  return bad == 0 ? 0 : 1;
}
