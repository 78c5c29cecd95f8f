/*
 * Plays stages without a person at the controls and turns the runs into validation reports and
 * difficulty figures. AutoPlayStage and ReplayStage share Begin and Finish around their frame
 * loops; the first presses the button as a planner decides, the second as a recorded log says.
 * ValidateStages makes a list of jobs, which RunJobs plays in forked processes and hands back in
 * job order. MeasureStages works in its own process, where MeasureStage watches a run frame by
 * frame and DifficultyOf scores the averages. Game state is process-wide, so the games created
 * here live one at a time in a process.
 */
#include "harness/AutoPlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "scene/PlayFieldBuilder.h"
#include "harness/HeadlessGame.h"
#include "core/ProgramDefine.h"
#include "core/UserInfo.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "stage/AutoPlayer.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"

namespace ringsip {

// A field without a button drops the input.
void FieldInputSink::OnButton(bool down) {
  if (m_field.button) m_field.button->OnPress(down);
}

namespace {

// Fills in how the run ended once play has stopped (or the time ran out).
void Finish(HeadlessGame& game, StageRun& r, double started) {
  PlayField& f = game.field();
  r.seconds = eng::Time::time - started;
  r.dieCount = f.stageMgr->DieCount;
  r.cleared = f.player->Status() == Player::eStatus::clear;
  r.failed = f.player->Status() == Player::eStatus::fail;
  r.ringsLeft = 0;
  for (int i = 0; i < f.stageMgr->RollCount(); ++i)
    if (i < static_cast<int>(f.rings.size()) && !f.rings[static_cast<size_t>(i)]->IsClear()) ++r.ringsLeft;
  if (r.cleared) game.session().CreditClear();
  // Covers two cases. A run not cleared timed out if it did not fail either, so it was still in
  // play when the frames ended. A cleared run timed out if it took longer than the limit: 31.2 s
  // against 30 s is both cleared and timedOut. Without a limit a cleared run is not timed out.
  r.timedOut = !r.cleared ? !r.failed : (r.playTime > 0 && r.seconds > r.playTime);
}

// The time limit is read after StartStage, since it belongs to the stage now running. A playTime
// of 0 stands for no limit, and the later code tests for that.
StageRun Begin(HeadlessGame& game, int level) {
  StageRun r;
  r.level = level;
  r.seed = game.options().seed;
  game.StartStage(level);
  const StageMgr& s = *game.field().stageMgr;
  r.playTime = s.IsTimeMode() ? s.nowPlayTime() : 0;
  return r;
}

}  // namespace

// Each frame runs in a fixed order: the planner decides, the log and the input open the frame, a
// change of the button goes to both, and then the game advances. The log thus holds a press in the
// same frame in which the game saw it.
StageRun AutoPlayStage(HeadlessGame& game, int level, double capSeconds, eng::InputLog* log,
                       const std::function<void(int)>& onFrame) {
  PlayField& f = game.field();
  StageRun r = Begin(game, level);
  const double started = eng::Time::time;
  AutoPlayer planner(*f.player, *f.stageMgr, *f.enemyMgr, f.items);
  FieldInputSink sink(f);
  bool held = false;
  const float dt = game.step();
  // Rounded up so that a part of a step still gets its frame: 5.1 s at a step of 0.25 s is 20.4,
  // which gives 21 frames.
  const int cap = static_cast<int>(std::ceil(capSeconds / dt));
  while (f.player->Status() == Player::eStatus::play && r.frames < cap) {
    const bool hold = planner.Decide(dt);
    if (log) log->BeginFrame(dt);
    eng::Input::BeginFrame();
    // Only changes are passed on, so a button held for many frames is one press and one release in
    // the log.
    if (hold != held) {
      held = hold;
      if (log) held ? log->ButtonDown() : log->ButtonUp();
      sink.OnButton(held);
    }
    game.Frame();
    ++r.frames;
    if (onFrame) onFrame(r.frames);
  }
  Finish(game, r, started);
  return r;
}

// The length of the log bounds this loop, not the player's status: it runs until the log is used
// up or onFrame returns false. The frame on which onFrame stops is still counted.
StageRun ReplayStage(HeadlessGame& game, int level, const eng::InputLog& log, const std::function<bool(int)>& onFrame) {
  PlayField& f = game.field();
  StageRun r = Begin(game, level);
  const double started = eng::Time::time;
  FieldInputSink sink(f);
  eng::InputReplay replay(game.scene(), log, sink);
  while (replay.Step()) {
    ++r.frames;
    if (onFrame && !onFrame(r.frames)) break;
  }
  Finish(game, r, started);
  return r;
}

// Levels count from 0 and are printed from 1, so level 0 reads as stage 001. A late clear has its
// own wording, because cleared alone would hide that the limit was passed.
std::string DescribeRun(const StageRun& r) {
  std::string how = r.cleared ? "cleared" : r.failed ? "enemy contact" : "not cleared";
  if (r.cleared && r.timedOut) how = "cleared too late";
  std::string line =
      fmt::format("stage {:03} avatar {} seed {}: {} after {:.2f} s", r.level + 1, r.avatar, r.seed, how, r.seconds);
  if (r.playTime > 0) line += fmt::format(" (limit {} s)", r.playTime);
  if (!r.cleared) line += fmt::format(", {} ring(s) left", r.ringsLeft);
  return line;
}

namespace {

// Every stage of the assets, counted by the assets themselves; false with the reason when the game
// cannot start over them.
bool AllStagesOf(const std::string& assets, std::vector<int>& stages, std::string& error) {
  // This game ends with the function, before the caller starts another one in the same process.
  HeadlessOptions probe;
  probe.assets = assets;
  probe.quietLog = true;
  probe.field.sound = false;
  HeadlessGame game(probe);
  if (!game.ok()) {
    error = game.error();
    return false;
  }
  for (int i = 0; i < ProgramDefine::MaxStage; ++i) stages.push_back(i);
  return true;
}

// One run of the validation: stage, avatar and seed.
struct ValidateJob {
  int level = 0;
  int avatar = 0;
  uint64_t seed = 1;
};

// A run as it comes back: the run, or the reason the game could not start.
struct JobResult {
  // When error is not empty, run holds only its defaults and must not be counted.
  StageRun run;
  std::string error;
};

// Plays one run on the stages read before (the settings of the assets already loaded).
JobResult RunJob(const ValidateOptions& o, const std::vector<StageInfo>& stages, const ValidateJob& job) {
  JobResult out;
  HeadlessOptions opts;
  opts.assets = o.assets;
  opts.seed = job.seed;
  opts.quietLog = true;
  // The game takes the stages by pointer, so the list must outlive it. With settingsLoaded the
  // assets' settings have to be in this process already; a forked worker inherits them from its
  // parent.
  opts.settingsLoaded = true;
  opts.field.sound = false;
  opts.field.stages = &stages;
  HeadlessGame game(opts);
  if (!game.ok()) {
    out.error = game.error();
    return out;
  }
  // The avatar in the centre, with its speed factors, as the avatar panel chooses it.
  if (UserInfo::Manager) UserInfo::Manager->MineObjectID = job.avatar;
  // Must follow the change of MineObjectID, which is what selects the avatar, and come before the
  // stage is played.
  game.field().player->AvataChange();
  const StageMgr& s = *game.field().stageMgr;
  const int limit =
      job.level < static_cast<int>(s.StageList.size()) ? s.StageList[static_cast<size_t>(job.level)].PlayTime : 0;
  // A timed stage is played on a little past its limit, to tell "too late" from "stuck".
  const double cap = limit > 0 ? limit * 1.5 + 5 : o.capSeconds;
  // A limit of 20 s gives a cap of 35 s (20 * 1.5 + 5). A level outside the list has limit 0 and
  // so gets o.capSeconds.
  out.run = AutoPlayStage(game, job.level, cap);
  out.run.avatar = job.avatar;
  return out;
}

// Gives the result of every job to `take(index, result)` in the order of the jobs, as soon as it
// and all before it are done. The game keeps its state in process-wide globals, so one game runs
// per process: the jobs are dealt in turn to worker processes (one per core, forked once the
// stages are read), and a thread per worker reads its results back.
// Returns the number of processes that played.
size_t RunJobs(const ValidateOptions& o, const std::vector<StageInfo>& stages, const std::vector<ValidateJob>& jobs,
               const std::function<bool(size_t, const JobResult&)>& take) {
  // hardware_concurrency may return 0, hence the lower bound of 1. There are no more workers than
  // jobs: 3 jobs on 8 cores use 3.
  const size_t wanted = o.workers > 0 ? static_cast<size_t>(o.workers) : std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min(jobs.size(), wanted);
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  if (workers > 1) {
    std::vector<int> reads;
    std::vector<pid_t> pids;
    // A child gets a copy of any output still buffered and could print it a second time, so the
    // buffers are emptied before the first fork.
    std::fflush(nullptr);
    for (size_t w = 0; w < workers; ++w) {
      int fds[2];
      if (::pipe(fds) != 0) break;
      const pid_t pid = ::fork();
      if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        break;
      }
      if (pid == 0) {
        ::close(fds[0]);
        // The read ends of earlier workers' pipes were inherited by the fork. Left open here, they
        // would keep those pipes alive after the parent closed its own ends.
        for (int r : reads) ::close(r);
        // Worker w plays jobs w, w + workers and so on: with 3 workers and 8 jobs, worker 1 plays
        // 1, 4 and 7. The reader below steps the same way, so a record needs no job number; change
        // both together.
        for (size_t j = w; j < jobs.size(); j += workers) {
          const JobResult res = RunJob(o, stages, jobs[j]);
          // The run crosses the pipe as raw bytes, which works only for a trivially copyable type.
          // Both ends are the same program, so the layout agrees. A record is the run, a 4-byte
          // length and the error text.
          static_assert(std::is_trivially_copyable_v<StageRun>);
          const uint32_t errorLength = static_cast<uint32_t>(res.error.size());
          std::string record(sizeof res.run + sizeof errorLength, '\0');
          std::memcpy(record.data(), &res.run, sizeof res.run);
          std::memcpy(record.data() + sizeof res.run, &errorLength, sizeof errorLength);
          record += res.error;
          // A pipe may take only part of a record at once, so writing goes on from where the last
          // call stopped.
          for (size_t done = 0; done < record.size();) {
            const ssize_t n = ::write(fds[1], record.data() + done, record.size() - done);
            if (n <= 0) ::_exit(1);
            done += static_cast<size_t>(n);
          }
          if (!res.error.empty()) break;
        }
        ::_exit(0);
      }
      ::close(fds[1]);
      // The parent's write end is closed before the next fork, so later workers do not inherit it.
      // The reader therefore gets end of file when this worker exits, instead of waiting forever.
      reads.push_back(fds[0]);
      pids.push_back(pid);
    }
    // The jobs were dealt for exactly this number of workers. If one is absent, its share would be
    // played by nobody, so the results are used only when each worker has started.
    if (reads.size() == workers) {
      std::vector<std::optional<JobResult>> results(jobs.size());
      std::mutex mutex;
      std::condition_variable arrived;
      std::vector<std::thread> readers;
      for (size_t w = 0; w < workers; ++w)
        readers.emplace_back([&, w] {
          // Collects exactly size bytes over as many reads as it takes; false means the pipe ended
          // or failed before that.
          auto readAll = [&](void* to, size_t size) {
            for (size_t got = 0; got < size;) {
              const ssize_t n = ::read(reads[w], static_cast<char*>(to) + got, size - got);
              if (n <= 0) return false;
              got += static_cast<size_t>(n);
            }
            return true;
          };
          for (size_t j = w; j < jobs.size(); j += workers) {
            JobResult res;
            uint32_t errorLength = 0;
            bool ok = readAll(&res.run, sizeof res.run) && readAll(&errorLength, sizeof errorLength);
            if (ok) {
              res.error.resize(errorLength);
              ok = readAll(res.error.data(), errorLength);
            }
            // A worker that stopped without its result says so in place of the run.
            if (!ok) res.error = "a validation worker stopped before its run of stage " + std::to_string(jobs[j].level + 1);
            std::lock_guard lock(mutex);
            results[j] = std::move(res);
            arrived.notify_all();
            // The lock is still held, so the waiting thread cannot have moved the result out
            // before its error is looked at here.
            if (!ok || !results[j]->error.empty()) break;
          }
        });
      bool going = true;
      for (size_t j = 0; j < jobs.size() && going; ++j) {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so a result that arrived earlier is not missed,
        // and a wake-up for another job goes back to waiting.
        arrived.wait(lock, [&] { return results[j].has_value(); });
        const JobResult res = std::move(*results[j]);
        // Released before take runs, so that printing or counting a result does not hold up the
        // readers.
        lock.unlock();
        // take must return false for a result with an error. Its worker and reader have stopped by
        // then, so that worker's later slots stay empty and waiting for one would not end.
        going = take(j, res);
      }
      // On an early end the workers still playing are stopped.
      if (!going)
        for (pid_t pid : pids) ::kill(pid, SIGTERM);
      for (int r : reads) ::close(r);
      for (std::thread& t : readers) t.join();
      // Collects the exit of each worker so that none stays behind as a zombie process.
      for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
      return workers;
    }
    // Not every worker could start: stop those that did, and play in this process.
    for (pid_t pid : pids) ::kill(pid, SIGTERM);
    for (int r : reads) ::close(r);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  }
#else
  (void)workers;  // one process only: a WebAssembly build has no fork
#endif
  for (size_t j = 0; j < jobs.size(); ++j)
    if (!take(j, RunJob(o, stages, jobs[j]))) break;
  return 1;
}

}  // namespace

ValidateReport ValidateStages(const ValidateOptions& o, std::FILE* out) {
  ValidateReport report;
  const auto began = std::chrono::steady_clock::now();
  std::vector<int> stages = o.stages;
  // At least 1, because it divides below. With 4 shards, shard 1 plays levels 1, 5, 9 and so on; a
  // shard number outside 0 to shards - 1 matches no level and leaves no jobs.
  const int shards = std::max(o.shards, 1);
  // The stages and settings are read once, by a first game, for every run.
  std::vector<StageInfo> stageList;
  {
    HeadlessOptions probe;
    probe.assets = o.assets;
    probe.quietLog = true;
    probe.field.sound = false;
    HeadlessGame game(probe);
    if (!game.ok()) {
      report.error = game.error();
      if (out) std::fprintf(out, "validate: %s\n", report.error.c_str());
      return report;
    }
    // Copied, since the runs use the list after this game is gone. The game itself has to end with
    // this block, before the workers are forked or a run starts in this process.
    stageList = game.field().stageMgr->StageList;
    if (stages.empty())
      for (int i = 0; i < ProgramDefine::MaxStage; ++i) stages.push_back(i);
  }
  std::vector<int> avatars = o.avatars;
  if (avatars.empty())
    for (int a = 0; a < UserInfo::AvatarMax; ++a) avatars.push_back(a);
  // Ordered by stage, then avatar, then seed, and reported in that order however the workers
  // finish. 2 stages, 3 avatars and 4 seeds make 24 jobs.
  std::vector<ValidateJob> jobs;
  for (int level : stages) {
    if (level % shards != o.shard) continue;
    ++report.stages;
    for (int avatar : avatars)
      for (int k = 0; k < o.seeds; ++k) jobs.push_back({level, avatar, o.firstSeed + static_cast<uint64_t>(k)});
  }
  // RunJobs calls this on the calling thread only, so the report needs no lock. Returning false
  // ends the validation at the first run that could not start.
  report.workers = static_cast<int>(RunJobs(o, stageList, jobs, [&](size_t, const JobResult& res) {
    if (!res.error.empty()) {
      report.error = res.error;
      if (out) std::fprintf(out, "validate: %s\n", report.error.c_str());
      return false;
    }
    const StageRun& run = res.run;
    ++report.runs;
    if (run.playTime > 0 && run.cleared) {
      // A clear after 24 s of 30 s gives 0.8. Clears that came too late count as well, so the
      // share can pass 1.
      const double share = run.seconds / run.playTime;
      if (share > report.slowestShare) {
        report.slowestShare = share;
        report.slowestLevel = run.level;
      }
    }
    if (!run.cleared || run.failed || run.timedOut) {
      report.failures.push_back(run);
      if (out) std::fprintf(out, "FAIL %s\n", DescribeRun(run).c_str());
    } else if (out && o.verbose) {
      std::fprintf(out, "ok   %s\n", DescribeRun(run).c_str());
    }
    if (out) std::fflush(out);
    return true;
  }));
  // After an error the counts cover only the runs taken before it, and neither the duration nor
  // the summary line is given.
  if (!report.error.empty()) return report;
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (out) {
    std::fprintf(out, "validate: %d stage(s), %d run(s), %zu failed", report.stages, report.runs, report.failures.size());
    if (report.slowestLevel >= 0)
      std::fprintf(out, "; slowest timed stage %03d used %.0f%% of its time", report.slowestLevel + 1,
                   report.slowestShare * 100);
    std::fprintf(out, "\n");
  }
  return report;
}

// Works in two passes: the rings and arcs are counted from the stage's data, then the stage is
// played while note looks at the field after each frame. A level outside the list skips the first
// pass.
StageMeasure MeasureStage(HeadlessGame& game, int level, double capSeconds) {
  PlayField& f = game.field();
  StageMeasure m;
  const StageMgr& stage = *f.stageMgr;
  if (level >= 0 && level < static_cast<int>(stage.StageList.size())) {
    const StageInfo& info = stage.StageList[static_cast<size_t>(level)];
    m.rings = info.RollMax;
    for (const EnemyLineInfo& line : info.EnemyList) {
      m.arcs += static_cast<int>(line.InfoList.size());
      m.armedRings += line.InfoList.empty() ? 0 : 1;
      bool right = false, left = false;
      for (const EnemyInfo& e : line.InfoList) {
        right = right || e.Dir == EnemyDirection::RightLoop;
        left = left || e.Dir == EnemyDirection::LeftLoop;
        m.randomLengths = m.randomLengths || e.Length == EnemyLength::Random;
      }
      // Both directions must occur on the same ring; one ring turning right and another turning
      // left do not count.
      m.bothWays = m.bothWays || (right && left);
    }
  }
  // A second planner only to look: the one that plays is AutoPlayStage's own.
  AutoPlayer looker(*f.player, *f.stageMgr, *f.enemyMgr, f.items);
  int ring = -1;
  bool inBand = false;
  const float dt = game.step();
  struct ArcState {
    bool direction;
    int speedStep;
  };
  std::map<const Enemy*, ArcState> seen;
  auto note = [&](int) {
    const AutoPlayer::Look look = looker.LookNow(dt);
    const bool playing = f.player->Status() == Player::eStatus::play;
    if (look.ring != ring) {
      // A new ring: what happened at the last one says nothing about this one.
      ring = look.ring;
      inBand = false;
      seen.clear();
    }
    // A cut is a sip broken off while play goes on; clearing the stage or touching an enemy ends a
    // sip without one. In-band frames of no, yes, yes, no, yes on one ring give 2 sips and 1 cut.
    if (playing && inBand && !look.strawInBand) ++m.cuts;
    if (look.strawInBand && !inBand) ++m.sips;
    inBand = playing && look.strawInBand;
    // Keeps the smallest clearance met while the straw was in the band. A negative clearance is
    // skipped, and a negative margin means that none has been noted yet.
    if (look.strawInBand && look.clearanceFrames >= 0 && (m.margin < 0 || look.clearanceFrames < m.margin))
      m.margin = look.clearanceFrames;
    if (const std::vector<Enemy*>* list = f.enemyMgr->LineList(ring)) {
      for (const Enemy* e : *list) {
        if (!e || !e->m_bCreate || !e->gameObject().activeInHierarchy()) continue;
        auto [it, fresh] = seen.try_emplace(e, ArcState{e->Direction, e->SpeedStep});
        if (fresh) {
          // In the first stages the first random turn and speed change lie far beyond any play.
          constexpr float kDue = 60;
          if (e->m_Dir == EnemyDirection::Random && e->m_updateTimeDir <= kDue) ++m.turning;
          if (e->m_eSpeed == EnemySpeed::Random && e->m_updateTimeSpeed <= kDue) ++m.changing;
          continue;
        }
        // A turn and a speed change in the same frame count as one change. The first sight of an
        // arc only records its state, so it is not a change.
        if (it->second.direction != e->Direction || it->second.speedStep != e->SpeedStep) ++m.changes;
        it->second = ArcState{e->Direction, e->SpeedStep};
      }
    }
  };
  m.run = AutoPlayStage(game, level, capSeconds, nullptr, note);
  // The share of the limit left over: a clear after 24 s of 30 s leaves 0.2. A late clear or a run
  // not cleared gives 0.
  if (m.run.playTime > 0) m.slack = m.run.cleared ? std::max(0.0, 1.0 - m.run.seconds / m.run.playTime) : 0.0;
  return m;
}

// With 2 armed rings, 1 cut, 3 changes, 1 turning, 1 changing, a margin of 4, a limit and a slack
// of 0.25, the sum is 7 + 1 + 3 = 11. The margin's part is capped at 3 before the cuts multiply
// it, and the floor of 1e-3 avoids dividing by zero. A stage without arcs scores 0 even with a
// time limit.
double DifficultyOf(const StageDifficulty& d) {
  if (d.arcs == 0) return 0;
  double score = d.armedRings + d.cuts + d.changes + 0.5 * (d.turning + d.changing);
  if (d.margin >= 0) score += (1 + d.cuts) * std::min(3.0, 2.0 / std::max(d.margin, 1e-3f));
  if (d.playTime > 0) score += 4.0 * (1.0 - d.slack);
  return score;
}

namespace {

// Stage `level` measured over the seeds of `o`; `info`, when given, is played in its place.
bool MeasureOne(const MeasureOptions& o, int level, const StageInfo* info, StageDifficulty& d, std::string& error) {
  d = StageDifficulty{};
  d.level = level;
  const int seeds = std::max(o.seeds, 1);
  for (int k = 0; k < seeds; ++k) {
    HeadlessOptions opts;
    opts.assets = o.assets;
    opts.seed = o.firstSeed + static_cast<uint64_t>(k);
    opts.quietLog = true;
    opts.field.sound = false;
    HeadlessGame game(opts);
    if (!game.ok()) {
      error = game.error();
      return false;
    }
    StageMgr& s = *game.field().stageMgr;
    if (info) {
      // Growing the list fills any gap with copies of info: with 10 stages and level 12 it becomes
      // 13 long, and levels 10, 11 and 12 hold info. The level must not be negative here, as only
      // the other branch checks it.
      if (static_cast<int>(s.StageList.size()) <= level) s.StageList.resize(static_cast<size_t>(level) + 1, *info);
      s.StageList[static_cast<size_t>(level)] = *info;
      ProgramDefine::MaxStage = static_cast<int>(s.StageList.size());
    } else if (level < 0 || level >= static_cast<int>(s.StageList.size())) {
      error = fmt::format("there is no stage {:03}", level + 1);
      return false;
    }
    if (UserInfo::Manager) UserInfo::Manager->MineObjectID = o.avatar;
    game.field().player->AvataChange();
    const int limit = s.StageList[static_cast<size_t>(level)].PlayTime;
    const StageMeasure m = MeasureStage(game, level, limit > 0 ? limit * 1.5 + 5 : 300);
    d.rings = m.rings;
    d.armedRings = m.armedRings;
    d.arcs = m.arcs;
    d.playTime = m.run.playTime;
    // Over the seeds the margin and the slack keep their worst value, while sips, cuts, changes
    // and seconds are summed here and averaged after the loop.
    if (m.margin >= 0 && (d.margin < 0 || m.margin < d.margin)) d.margin = m.margin;
    d.sips += m.sips;
    d.cuts += m.cuts;
    d.changes += m.changes;
    d.turning += m.turning;
    d.changing += m.changing;
    d.bothWays = m.bothWays;
    d.randomLengths = m.randomLengths;
    d.seconds += m.run.seconds;
    d.slack = std::min(d.slack, m.slack);
    // One seed that fails, runs out of time or clears too late is enough to make the stage not
    // cleared.
    d.cleared = d.cleared && m.run.cleared && !m.run.failed && !m.run.timedOut;
  }
  d.sips /= seeds;
  d.cuts /= seeds;
  d.changes /= seeds;
  d.turning /= seeds;
  d.changing /= seeds;
  d.seconds /= seeds;
  // Scored last, because the formula needs the averages and not the sums.
  d.difficulty = DifficultyOf(d);
  return true;
}

}  // namespace

// Stops at the first stage that cannot be measured; the report then holds the stages before it
// together with the error.
MeasureReport MeasureStages(const MeasureOptions& o) {
  MeasureReport report;
  std::vector<int> stages = o.stages;
  if (stages.empty() && !AllStagesOf(o.assets, stages, report.error)) return report;
  for (int level : stages) {
    StageDifficulty d;
    if (!MeasureOne(o, level, nullptr, d, report.error)) return report;
    report.stages.push_back(d);
  }
  return report;
}

bool MeasureStageInfo(const StageInfo& info, int level, const MeasureOptions& o, StageDifficulty& out,
                      std::string* error) {
  std::string e;
  const bool ok = MeasureOne(o, level, &info, out, e);
  // Written on success too, so an old message in the caller's string is replaced by an empty one.
  if (error) *error = e;
  return ok;
}

// Finds for each idea the first stage in the report's order that has it; an idea found in no stage
// is left out.
std::vector<StageIdea> StageIdeas(const MeasureReport& r) {
  struct Test {
    const char* name;
    bool (*has)(const StageDifficulty&);
  };
  static const Test kTests[] = {
      {"first arc", [](const StageDifficulty& d) { return d.arcs > 0; }},
      {"two rings", [](const StageDifficulty& d) { return d.armedRings > 0 && d.rings >= 2; }},
      {"random turns", [](const StageDifficulty& d) { return d.turning > 0; }},
      {"time limit", [](const StageDifficulty& d) { return d.playTime > 0; }},
      {"three rings", [](const StageDifficulty& d) { return d.armedRings > 0 && d.rings >= 3; }},
      {"speed changes", [](const StageDifficulty& d) { return d.changing > 0; }},
      {"both ways", [](const StageDifficulty& d) { return d.bothWays; }},
      {"random lengths", [](const StageDifficulty& d) { return d.randomLengths; }},
  };
  std::vector<StageIdea> ideas;
  for (const Test& t : kTests) {
    for (const StageDifficulty& d : r.stages) {
      if (!t.has(d)) continue;
      ideas.push_back({t.name, d.level});
      break;
    }
  }
  // The stable sort keeps ideas that start at the same level in the order of kTests.
  std::stable_sort(ideas.begin(), ideas.end(), [](const StageIdea& a, const StageIdea& b) { return a.level < b.level; });
  return ideas;
}

// A negative margin means that none was measured and is shown as a dash. Stage numbers are printed
// from 1.
std::string DifficultyTable(const MeasureReport& r) {
  std::string out = "stage rings armed arcs limit margin  sips  cuts changes turning changing seconds slack difficulty\n";
  for (const StageDifficulty& d : r.stages) {
    out += fmt::format("{:5} {:5} {:5} {:4} {:5} {:>6} {:5.1f} {:5.1f} {:7.1f} {:7.1f} {:8.1f} {:7.2f} {:5.2f} {:10.2f}{}\n",
                       d.level + 1, d.rings, d.armedRings, d.arcs, d.playTime,
                       d.margin < 0 ? std::string("-") : fmt::format("{:.2f}", d.margin), d.sips, d.cuts,
                       d.changes, d.turning, d.changing, d.seconds, d.slack, d.difficulty, d.cleared ? "" : "  NOT CLEARED");
  }
  return out;
}

}  // namespace ringsip
