/*
 * Turns a recorded run into text and back, fingerprints a stage's definition, and keeps the best
 * run of each stage in memory or in a folder. A finished run enters through Offer, which asks Find
 * for the kept one, compares the two with BeatsBest and, over a folder, writes the text form. Find
 * goes the other way: a file is read whole, parsed field by field and held in a slot. The folder
 * name, the slot map and the index of the run held from disk are statics shared by the shelf's
 * methods without a lock. UseFolder empties the shelf, so it belongs before the first Find or
 * Offer.
 */
#include "flow/Replay.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "stage/StageInfo.h"

namespace {

std::string& FolderRef() {
  static std::string folder;
  return folder;
}

std::string Hex(uint64_t v) { return fmt::format("{:016x}", v); }

// Sixteen digits fill 64 bits, so the length limit rules out overflow. Shorter numbers are
// accepted, a "0x" prefix is not. `out` may already be changed when trailing characters make the
// result false.
bool ParseHex(std::string_view s, uint64_t& out) {
  if (s.empty() || s.size() > 16) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
  // Written with %a: strtod reads hexadecimal floating point exactly.
  const std::string text(s);
  char* end = nullptr;
  // The comparison below is negated so that a NaN, which compares false with everything, is
  // refused together with infinity. An embedded zero byte stops strtod early and fails the check
  // of `end`.
  const double v = std::strtod(text.c_str(), &end);
  // A value no float holds (it would become infinite) does not read either.
  if (text.empty() || end != text.c_str() + text.size() || !(std::fabs(v) <= std::numeric_limits<float>::max()))
    return false;
  out = static_cast<float>(v);
  return true;
}

// Splits "key value..." at the first blank.
std::pair<std::string_view, std::string_view> KeyValue(std::string_view line) {
  // Later blanks stay in the value, which the fields of several words need. A line without a blank
  // gives an empty value, which the number parsers then refuse.
  const size_t sp = line.find(' ');
  if (sp == std::string_view::npos) return {line, {}};
  return {line.substr(0, sp), line.substr(sp + 1)};
}

bool ParseState(std::string_view s, std::array<uint64_t, 4>& out) {
  for (size_t k = 0; k < 4; ++k) {
    const size_t sp = s.find(' ');
    // On the last word `sp` is npos and substr takes the rest. Two blanks in a row produce an
    // empty word, which ParseHex refuses, so exactly one blank may separate the four.
    const std::string_view word = s.substr(0, sp);
    if (!ParseHex(word, out[k])) return false;
    if (k < 3) {
      if (sp == std::string_view::npos) return false;
      s.remove_prefix(sp + 1);
    } else if (sp != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

ReplayRead Damaged(std::string reason) {
  ReplayRead r;
  r.problem = ReplayProblem::Damaged;
  r.reason = std::move(reason);
  return r;
}

// The bytes are taken as unsigned so that one above 127 is not sign-extended into the upper bits
// of the hash. The product wraps modulo 2^64 by design.
void Mix(uint64_t& h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
}

// The comma keeps neighbouring numbers apart: 1 then 23 gives "1,23,", while 12 then 3 gives
// "12,3,".
void MixInt(uint64_t& h, long long v) {
  Mix(h, std::to_string(v));
  Mix(h, ",");
}

void MixFloat(uint64_t& h, float v) {
  char b[40];
  std::snprintf(b, sizeof b, "%a,", static_cast<double>(v));
  Mix(h, b);
}

// Writes `text` to `path` through a temporary file renamed over it.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  // The temporary file lies in the same folder as the target, so the rename stays within one file
  // system and can replace the old file in one step.
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from `done`; a call interrupted
  // by a signal is simply repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename does; otherwise a power loss could leave the
  // final name on an empty or partial file.
  const bool synced = ::fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released even when the sync
  // failed.
  if (::close(fd) != 0 || !synced) {
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

// The order of the lines must match kKeys in ReadReplay, which refuses a field out of place. A
// field added here has to be added there too, and old files then no longer read under the same
// format number.
std::string ReplayRecord::ToText() const {
  std::string out;
  out += fmt::format("{} {}\n", kHeader, kFormat);
  out += fmt::format("stage {}\n", stage + 1);
  out += fmt::format("content {}\n", Hex(content));
  out += fmt::format("layout {} {} {} {}\n", Hex(layout[0]), Hex(layout[1]), Hex(layout[2]), Hex(layout[3]));
  out += fmt::format("play {} {} {} {}\n", Hex(play[0]), Hex(play[1]), Hex(play[2]), Hex(play[3]));
  out += fmt::format("clock {}\n", clock.ToIso());
  out += fmt::format("avatar {}\n", avatar);
  {
    char turn[40];
    std::snprintf(turn, sizeof turn, "%a", static_cast<double>(pickupTurn));
    // The "-" stands in for an empty group list, because the reader refuses an empty one.
    out += fmt::format("pickups {} {}\n", turn, pickupGroups.empty() ? "-" : pickupGroups);
  }
  out += fmt::format("locked {}\n", lockedDecorations);
  out += fmt::format("stars {}\n", stars);
  out += fmt::format("score {}\n", score);
  out += fmt::format("frames {}\n", input.size());
  out += fmt::format("digest {}\n", Hex(digest));
  out += input.ToText();
  return out;
}

std::string OtherVersionMessage(int stage) {
  return fmt::format("this replay was recorded with another version of stage {}", stage + 1);
}

// Parsing stops at the first problem, and a record is handed out only once every field and the
// input log have been read.
ReplayRead ReadReplay(std::string_view text) {
  ReplayRecord rec;
  size_t pos = 0;
  int lineNo = 0;
  // Hands out views into `text`, without the newline and without a carriage return before it.
  // After a last line that has no newline, `pos` is one past the size.
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    line = text.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = eol + 1;
    ++lineNo;
    return true;
  };

  std::string_view line;
  if (!nextLine(line)) return Damaged("empty file");
  {
    auto [key, value] = KeyValue(line);
    int version = 0;
    if (key != ReplayRecord::kHeader || !ParseInt(value, version)) return Damaged("not a replay");
    if (version != ReplayRecord::kFormat) {
      // The stage is not known yet; the message names it when the file tells.
      ReplayRead r;
      r.problem = ReplayProblem::OtherVersion;
      int stage = 0;
      std::string_view second;
      // Only the second line of a file in another format is looked at, and just to name the stage;
      // if it does not read, the message names the format instead.
      if (nextLine(second)) {
        auto [k2, v2] = KeyValue(second);
        if (k2 == "stage" && ParseInt(v2, stage) && stage > 0) {
          r.reason = OtherVersionMessage(stage - 1);
          return r;
        }
      }
      r.reason = fmt::format("this replay was recorded with another version of the game (format {})", version);
      return r;
    }
  }

  // The fields, each once and in this order.
  static constexpr std::string_view kKeys[] = {"stage", "content", "layout", "play",  "clock", "avatar",
                                               "pickups", "locked", "stars", "score", "frames", "digest"};
  int frames = -1;
  for (std::string_view want : kKeys) {
    if (!nextLine(line)) return Damaged(fmt::format("cut short before \"{}\"", want));
    auto [key, value] = KeyValue(line);
    // Comparing each key with the one due at this position catches missing, repeated, unknown and
    // swapped fields alike.
    if (key != want) return Damaged(fmt::format("line {}: expected \"{}\"", lineNo, want));
    bool ok = true;
    if (want == "stage") {
      ok = ParseInt(value, rec.stage) && rec.stage > 0;
      rec.stage -= 1;
    } else if (want == "content") {
      ok = ParseHex(value, rec.content);
    } else if (want == "layout") {
      ok = ParseState(value, rec.layout);
    } else if (want == "play") {
      ok = ParseState(value, rec.play);
    } else if (want == "clock") {
      auto t = eng::DateTime::ParseIso(value);
      ok = t.has_value();
      if (t) rec.clock = *t;
    } else if (want == "avatar") {
      ok = ParseInt(value, rec.avatar) && rec.avatar >= 0;
    } else if (want == "pickups") {
      const size_t sp = value.find(' ');
      // For "0x1.9p+6 -11,-,110,-,-" the part before the blank reads as 1.5625 x 64 = 100 degrees
      // and the rest becomes the groups. Of the groups just the characters are checked, not their
      // number or length.
      ok = sp != std::string_view::npos && ParseFloat(value.substr(0, sp), rec.pickupTurn);
      if (ok) {
        rec.pickupGroups = std::string(value.substr(sp + 1));
        ok = !rec.pickupGroups.empty() && rec.pickupGroups.find_first_not_of("01-,") == std::string::npos;
      }
    } else if (want == "locked") {
      ok = ParseInt(value, rec.lockedDecorations) && rec.lockedDecorations >= 0;
    } else if (want == "stars") {
      ok = ParseInt(value, rec.stars) && rec.stars >= 1 && rec.stars <= 3;
    } else if (want == "score") {
      ok = ParseInt(value, rec.score) && rec.score >= 0;
    } else if (want == "frames") {
      ok = ParseInt(value, frames) && frames > 0;
    } else if (want == "digest") {
      ok = ParseHex(value, rec.digest);
    }
    if (!ok) return Damaged(fmt::format("line {}: bad {} \"{}\"", lineNo, want, value));
  }
  std::string err;
  // `pos` can be one past the end when the digest line has no newline, and substr throws beyond
  // the size, hence the min.
  auto log = eng::InputLog::FromText(text.substr(std::min(pos, text.size())), &err);
  if (!log) return Damaged("input: " + err);
  // A log that reads well but lost or gained steps would play differently, so its length must
  // agree with the "frames" line.
  if (static_cast<int>(log->size()) != frames)
    return Damaged(fmt::format("{} frames of input where {} were recorded", log->size(), frames));
  rec.input = std::move(*log);
  ReplayRead r;
  r.record = std::move(rec);
  return r;
}

ReplayRead LoadReplay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Damaged("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ReadReplay(text.str());
}

// The order of the calls, the marks and the number spelling all enter the result: changing any of
// them makes the hashes in existing replays stop matching.
uint64_t StageContentHash(const StageInfo& s) {
  uint64_t h = 1469598103934665603ull;
  MixInt(h, static_cast<int>(s.GameType));
  MixInt(h, s.PlayTime);
  MixInt(h, s.RewardCount);
  MixInt(h, s.RollMax);
  MixInt(h, s.EnemyMax);
  MixInt(h, s.SpecialInfo);
  Mix(h, "colors:");
  for (const eng::Color& c : s.ColorList) {
    MixFloat(h, c.r);
    MixFloat(h, c.g);
    MixFloat(h, c.b);
    MixFloat(h, c.a);
  }
  for (const EnemyLineInfo& line : s.EnemyList) {
    // The mark keeps the division into lines in the hash. Without it, enemies a, b in one line and
    // c in the next would hash the same as a alone followed by b, c.
    Mix(h, "line:");
    for (const EnemyInfo& e : line.InfoList) {
      MixInt(h, static_cast<int>(e.Length));
      MixInt(h, static_cast<int>(e.Dir));
      MixInt(h, static_cast<int>(e.Speed));
      MixFloat(h, e.Angle);
    }
  }
  return h;
}

bool BeatsBest(const ReplayRecord& run, const ReplayRecord* best) {
  if (!best) return true;
  if (run.score != best->score) return run.score > best->score;
  // With equal scores, 900 frames beat 912; a full tie leaves the kept run in place.
  return run.frames() < best->frames();
}

// ---- the shelf ----

namespace {
// The stage whose run read from (or written to) the folder is held in memory; -1: none.
int& HeldFromDisk() {
  static int stage = -1;
  return stage;
}
}  // namespace

std::map<int, ReplayShelf::Slot>& ReplayShelf::Slots() {
  static std::map<int, Slot> slots;
  return slots;
}

// Files are left alone, but every slot goes, and with it any pointer Find has returned.
void ReplayShelf::UseFolder(std::string folder) {
  FolderRef() = std::move(folder);
  Slots().clear();
  HeldFromDisk() = -1;
}

const std::string& ReplayShelf::Folder() { return FolderRef(); }

std::string ReplayShelf::FileName(int stage) { return fmt::format("stage-{:03}.rsr", stage + 1); }

std::string ReplayShelf::FolderBeside(const std::string& saveFile) {
  const size_t slash = saveFile.rfind('/');
  std::string name = slash == std::string::npos ? saveFile : saveFile.substr(slash + 1);
  // "a/run.db" becomes "a/run.replays" and "run.db" becomes "./run.replays". A file named just
  // ".db" keeps its name, since nothing would be left of it.
  if (name.size() > 3 && name.ends_with(".db")) name.resize(name.size() - 3);
  return (slash == std::string::npos ? std::string(".") : saveFile.substr(0, slash)) + "/" + name + ".replays";
}

void ReplayShelf::Reset() { UseFolder({}); }

// Only one run of those in the folder stays in memory: a session that keeps the best runs of many
// stages would otherwise hold every one of their input logs.
void ReplayShelf::HoldFromDisk(int stage) {
  // Drops the record of the previously held stage but leaves its slot marked onDisk, so Find reads
  // it again when asked. A run that has no file is spared, since memory holds its sole copy.
  auto& slots = Slots();
  if (HeldFromDisk() != stage)
    if (auto old = slots.find(HeldFromDisk()); old != slots.end() && old->second.onDisk) old->second.record.reset();
  HeldFromDisk() = stage;
}

const ReplayRecord* ReplayShelf::Find(int stage) {
  auto& slots = Slots();
  // A slot without a record has two meanings: with onDisk set the run was dropped and must be read
  // again below; without it the stage is known to have none, and the folder is not searched again.
  if (auto it = slots.find(stage); it != slots.end() && (it->second.record || !it->second.onDisk))
    return it->second.record ? &*it->second.record : nullptr;
  Slot& slot = slots[stage];
  if (Folder().empty()) return nullptr;
  const std::string path = Folder() + "/" + FileName(stage);
  if (::access(path.c_str(), F_OK) != 0) {
    slot.onDisk = false;
    return nullptr;
  }
  ReplayRead read = LoadReplay(path);
  // A file copied or renamed to another stage's name would otherwise be offered as that stage's
  // best.
  if (read.record && read.record->stage != stage) {
    read.record.reset();
    read.reason = "it holds another stage";
  }
  if (!read.record) {
    // Clearing onDisk makes the next Find return at the top, so the warning is not repeated. As
    // the stage then counts as having no run, the next Offer replaces the file.
    slot.onDisk = false;
    eng::Log::Warning("Replay " + path + " passed over: " + read.reason);
    return nullptr;
  }
  HoldFromDisk(stage);
  slot.onDisk = true;
  slot.record = std::move(read.record);
  return &*slot.record;
}

bool ReplayShelf::Offer(const ReplayRecord& run) {
  // Find may load the kept run from its file here, so the comparison also covers runs of earlier
  // sessions.
  if (!BeatsBest(run, Find(run.stage))) return false;
  bool written = false;
  if (!Folder().empty()) {
    std::string error;
    const std::string path = Folder() + "/" + FileName(run.stage);
    written = eng::Paths::MakeDirs(Folder()) && WriteWhole(path, run.ToText(), error);
    // The run stays kept for this session.
    if (!written) eng::Log::Warning("Replay " + path + " not written: " + (error.empty() ? "no folder" : error));
  }
  Slot& slot = Slots()[run.stage];
  if (written) HoldFromDisk(run.stage);
  // After a failed write this stays false, which keeps HoldFromDisk from dropping the run and Find
  // from going back to an older file.
  slot.onDisk = written;
  slot.record = run;
  return true;
}

// Slots that merely remember an absent or dropped run are not counted; runs whose file could not
// be written are.
size_t ReplayShelf::RunsInMemory() {
  size_t n = 0;
  for (const auto& [stage, slot] : Slots()) n += slot.record.has_value();
  return n;
}
