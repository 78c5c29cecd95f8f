// stagegen: writes the shipped stage texts from the difficulty curve (tools/stages.curve).
//
//   stagegen <curve> <assets>          writes <assets>/level/001 ... and <assets>/table/stage_info
//   stagegen --check <curve> <assets>  writes nothing; fails when the files differ from the curve
//   --summary                          also prints one line per stage (rings, arcs, degrees, speeds,
//                                      and in a band with a target the measured difficulty and aim)
//
// In a band with a target every stage is drawn several times and each draw is played by the
// auto-player (harness/AutoPlay.h, MeasureStageInfo, with the settings of <assets>); the draw whose
// difficulty comes nearest the target is kept. Every stage line is parsed back with the game's own
// parser before anything is written, and the content rules (ring counts, arcs per line, arc degrees
// per line, gaps) are checked, so a curve that would ship a broken or unclearable stage is refused.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "stage/StageInfo.h"
#include "stage/StageLoader.h"
#include "harness/AutoPlay.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- random numbers

// SplitMix64: small, seedable and the same on every machine. Each stage gets its own stream so
// that editing one band leaves the stages of the other bands as they were.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  // Only the addition changes the state; the shifts and multiplications work on a copy and rely on
  // unsigned wrap-around. Changing a constant here, or how many numbers a caller draws, changes
  // the generated stages, and --check will then report the files as differing.
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits and divides by 2^53. That many bits fit a double exactly, so the result
  // cannot round up to 1.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }  // [0, 1)
  // Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing, so the stream stays where
  // it was.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // 0 never holds and 100 always does, but both still take one number from the stream.
  bool Percent(int p) { return Below(100) < p; }

 private:
  uint64_t s_;
};

// ---------------------------------------------------------------- the curve

struct Range {
  // `from` applies at the first stage of a band and `to` at the last. `from` may be the larger
  // one, for a value that falls along the band.
  double from = 0, to = 0;
};

// One stretch of stages with its own settings. `first` and `last` are stage numbers from 1, both
// included, and `line` is kept for error messages.
struct Band {
  int first = 0, last = 0, line = 0;
  std::string name;
  Range rings{1, 1}, arcs{0, 0}, size{0, 0}, speed{0, 0};
  Range target{0, 0};
  // A separate flag, because 0 is a target the curve may ask for.
  bool hasTarget = false;
  // Both mean every n-th stage counted inside the band, and 0 or less turns them off: timed 5 puts
  // a time limit on the band's 5th, 10th and 15th stage.
  int timed = 0, rest = 0;
  // Chances in percent, rolled by DrawStage and MakeLine. All are off by default but `slower`.
  int spare = 0, mixed = 0, randomDir = 0, randomSpeed = 0, randomLength = 0, ease = 0, heavy = 0, slower = 30;
};

// What PlayTimeFor reckons with. grow, fill and between are added for each ring, `draw` is
// stretched by the covered part of the circle and by `efficiency`, `slack` multiplies the sum,
// `extra` is added on top and `round` is the step the result is rounded up to.
struct Timing {
  double grow = 0.34, fill = 0.2, draw = 2.0, efficiency = 0.6, between = 1.0, slack = 1.5, extra = 5, round = 5;
};

// The values here hold when the curve file does not name the setting. `stages` and the lists have
// no usable default, and ReadCurve refuses a file that leaves them out.
struct Curve {
  uint64_t seed = 1;
  int stages = 0;
  int maxArcDegrees = 220;
  int minGap = 30;
  int randomDirFrom = 11, randomSpeedFrom = 21;
  int candidates = 8;     // stages drawn for each stage of a band with a target; the closest is kept
  int measureSeeds = 2;   // seeds each candidate is measured with
  int restDepth = 30;     // percent a breather's target lies below its place on the band's target line
  int tolerance = 15;     // percent of the target; while no draw comes this near, up to 4 times as many
  Timing timing;
  // Rewards and pickups are dealt out in turn by stage number, items by how many item stages came
  // before.
  std::vector<eGameType> rewards;
  std::vector<int> items;
  std::vector<int> pickups;
  std::vector<uint32_t> palette;
  std::vector<Band> bands;
};

struct CurveError {
  int line;
  std::string what;
};

[[noreturn]] void Fail(int line, const std::string& what) { throw CurveError{line, what}; }

// std::stoi stops at the first character it cannot use and would read "12x" as 12, so the used
// length is compared with the whole word. std::logic_error covers both text that is no number and
// a number too large for int.
int ToInt(const std::string& s, int line) {
  try {
    size_t used = 0;
    int v = std::stoi(s, &used);
    if (used != s.size()) Fail(line, "'" + s + "' is not a whole number");
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "'" + s + "' is not a whole number");
  }
}

double ToDouble(const std::string& s, int line) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size()) Fail(line, "'" + s + "' is not a number");
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "'" + s + "' is not a number");
  }
}

// "a..b" or a single number "a" (from = to = a).
Range ToRange(const std::string& s, int line, double lo, double hi) {
  // "1.5..3" is split at the first pair of dots into 1.5 and 3. Both ends must lie within lo and
  // hi, themselves allowed, but their order is not checked, so "3..1" is a falling range.
  Range r;
  size_t dots = s.find("..");
  if (dots == std::string::npos) {
    r.from = r.to = ToDouble(s, line);
  } else {
    r.from = ToDouble(s.substr(0, dots), line);
    r.to = ToDouble(s.substr(dots + 2), line);
  }
  if (r.from < lo || r.from > hi || r.to < lo || r.to > hi) {
    Fail(line, "range '" + s + "' leaves " + std::to_string(static_cast<int>(lo)) + ".." +
                   std::to_string(static_cast<int>(hi)));
  }
  return r;
}

int ToPercent(const std::string& s, int line) {
  int v = ToInt(s, line);
  if (v < 0 || v > 100) Fail(line, "percentage '" + s + "' leaves 0..100");
  return v;
}

// Reads line by line: general settings go into the curve, a 'band' line opens a band, and other
// words are settings of the band opened last. Rules that span several lines are checked after the
// last line, since settings may come in any order.
Curve ReadCurve(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(0, "cannot open " + path);
  Curve c;
  Band* band = nullptr;
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A # starts a comment anywhere on the line, so colours are written without one.
    if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& key = w[0];
    // w[0] is the keyword itself, so n values make n + 1 words.
    auto need = [&](size_t n) {
      if (w.size() != n + 1) Fail(lineNo, "'" + key + "' takes " + std::to_string(n) + " value(s)");
    };
    auto needSome = [&] {
      if (w.size() < 2) Fail(lineNo, "'" + key + "' needs values");
    };

    if (key == "seed") {
      need(1);
      c.seed = static_cast<uint64_t>(std::stoull(w[1]));
    } else if (key == "stages") {
      need(1);
      c.stages = ToInt(w[1], lineNo);
      if (c.stages < 1 || c.stages > 999) Fail(lineNo, "stages must be 1..999");
    } else if (key == "max-arc-degrees") {
      need(1);
      c.maxArcDegrees = ToInt(w[1], lineNo);
      if (c.maxArcDegrees < 20 || c.maxArcDegrees > 300) Fail(lineNo, "max-arc-degrees must be 20..300");
    } else if (key == "min-gap") {
      need(1);
      c.minGap = ToInt(w[1], lineNo);
      if (c.minGap < 0 || c.minGap > 180) Fail(lineNo, "min-gap must be 0..180");
    } else if (key == "random-dir-from") {
      need(1);
      c.randomDirFrom = ToInt(w[1], lineNo);
    } else if (key == "random-speed-from") {
      need(1);
      c.randomSpeedFrom = ToInt(w[1], lineNo);
    } else if (key == "candidates") {
      need(1);
      c.candidates = ToInt(w[1], lineNo);
      if (c.candidates < 1 || c.candidates > 64) Fail(lineNo, "candidates must be 1..64");
    } else if (key == "rest-depth") {
      need(1);
      c.restDepth = ToPercent(w[1], lineNo);
    } else if (key == "tolerance") {
      need(1);
      c.tolerance = ToPercent(w[1], lineNo);
    } else if (key == "measure-seeds") {
      need(1);
      c.measureSeeds = ToInt(w[1], lineNo);
      if (c.measureSeeds < 1 || c.measureSeeds > 10) Fail(lineNo, "measure-seeds must be 1..10");
    } else if (key == "timing") {
      // The keyword plus whole pairs always makes an odd number of words.
      if (w.size() % 2 != 1) Fail(lineNo, "timing takes name value pairs");
      // Names lead straight to the fields, so values not listed keep their defaults.
      std::map<std::string, double*> fields{{"grow", &c.timing.grow},       {"fill", &c.timing.fill},
                                            {"draw", &c.timing.draw},       {"efficiency", &c.timing.efficiency},
                                            {"between", &c.timing.between}, {"slack", &c.timing.slack},
                                            {"extra", &c.timing.extra},     {"round", &c.timing.round}};
      for (size_t i = 1; i < w.size(); i += 2) {
        auto it = fields.find(w[i]);
        if (it == fields.end()) Fail(lineNo, "unknown timing value '" + w[i] + "'");
        *it->second = ToDouble(w[i + 1], lineNo);
      }
      // PlayTimeFor divides by both of these.
      if (c.timing.efficiency <= 0 || c.timing.round < 1) Fail(lineNo, "efficiency must be > 0, round >= 1");
    } else if (key == "rewards") {
      needSome();
      static const std::map<std::string, eGameType> names{{"def", eGameType::def},
                                                          {"coin", eGameType::coin},
                                                          {"star", eGameType::star},
                                                          {"jackpot", eGameType::jackpot},
                                                          {"item", eGameType::item}};
      // A later rewards line replaces the earlier one, as with items and pickups. Palette lines
      // add up instead, so a long palette can be split over several lines.
      c.rewards.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        auto it = names.find(w[i]);
        if (it == names.end()) Fail(lineNo, "unknown reward '" + w[i] + "'");
        c.rewards.push_back(it->second);
      }
    } else if (key == "items") {
      needSome();
      c.items.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        int v = ToInt(w[i], lineNo);
        if (v < 0 || v > 3) Fail(lineNo, "items are 0..3");
        c.items.push_back(v);
      }
    } else if (key == "pickups") {
      needSome();
      c.pickups.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        int v = ToInt(w[i], lineNo);
        if (v < 0 || v > 5) Fail(lineNo, "pickup groups are 0..5");
        c.pickups.push_back(v);
      }
    } else if (key == "palette") {
      needSome();
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i].size() != 6 || w[i].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
          Fail(lineNo, "colour '" + w[i] + "' is not six hexadecimal digits");
        }
        c.palette.push_back(static_cast<uint32_t>(std::stoul(w[i], nullptr, 16)));
      }
    } else if (key == "band") {
      if (w.size() < 2) Fail(lineNo, "band needs a stage range");
      c.bands.emplace_back();
      // Taken anew for every band, because growing the vector may move the bands and leave an
      // older pointer dangling.
      band = &c.bands.back();
      band->line = lineNo;
      size_t dash = w[1].find('-');
      band->first = ToInt(w[1].substr(0, dash), lineNo);
      // "12-20" gives 12 and 20. A single number has no dash and makes a band of one stage.
      band->last = dash == std::string::npos ? band->first : ToInt(w[1].substr(dash + 1), lineNo);
      for (size_t i = 2; i < w.size(); ++i) band->name += (i > 2 ? " " : "") + w[i];
      if (band->last < band->first) Fail(lineNo, "band range runs backwards");
    } else {
      if (!band) Fail(lineNo, "unknown setting '" + key + "' (band settings come after a 'band' line)");
      need(1);
      const std::string& v = w[1];
      // The upper limit is also the size of Stage::colours and the number of line fields StageLine
      // writes.
      if (key == "rings") band->rings = ToRange(v, lineNo, 1, 3);
      else if (key == "arcs") band->arcs = ToRange(v, lineNo, 0, kMaxEnemiesPerLine);
      else if (key == "size") band->size = ToRange(v, lineNo, 0, 4);
      else if (key == "speed") band->speed = ToRange(v, lineNo, 0, 4);
      else if (key == "timed") band->timed = ToInt(v, lineNo);
      else if (key == "rest") band->rest = ToInt(v, lineNo);
      else if (key == "spare") band->spare = ToPercent(v, lineNo);
      else if (key == "mixed") band->mixed = ToPercent(v, lineNo);
      else if (key == "random-dir") band->randomDir = ToPercent(v, lineNo);
      else if (key == "random-speed") band->randomSpeed = ToPercent(v, lineNo);
      else if (key == "random-length") band->randomLength = ToPercent(v, lineNo);
      else if (key == "ease") band->ease = ToPercent(v, lineNo);
      else if (key == "heavy") band->heavy = ToPercent(v, lineNo);
      else if (key == "slower") band->slower = ToPercent(v, lineNo);
      else if (key == "target") {
        band->target = ToRange(v, lineNo, 0, 1000);
        band->hasTarget = true;
      }
      else Fail(lineNo, "unknown band setting '" + key + "'");
    }
  }
  if (c.stages == 0) Fail(0, "no 'stages' line");
  // Generate takes the remainder by the size of each of these lists, so none may be empty.
  if (c.rewards.empty() || c.items.empty() || c.pickups.empty()) Fail(0, "rewards, items and pickups are needed");
  if (c.palette.size() < 9) Fail(0, "the palette needs at least 9 colours");
  int next = 1;
  // `next` is the stage the following band must begin with. Bands 1-10 and 11-30 move it from 1 to
  // 11 and then 31, which fits only if 'stages' is 30.
  for (const Band& b : c.bands) {
    if (b.first != next) Fail(b.line, "bands must follow on without gaps or overlaps; expected " + std::to_string(next));
    next = b.last + 1;
  }
  if (next != c.stages + 1) Fail(0, "the bands cover stages 1.." + std::to_string(next - 1) + ", not 1.." +
                                        std::to_string(c.stages));
  return c;
}

// ---------------------------------------------------------------- stages

constexpr double kSpeeds[5] = {60, 80, 100, 120, 150};
// Planning with the longest such an arc can be keeps the degree budget and the gaps valid whatever
// length it gets in play.
constexpr int kRandomLengthDegrees = 80;  // the most a Random-length arc can be

// Directions 0 and 1 are fixed and 2 is Random; speed is an index into kSpeeds, or 5 for Random.
// Degrees() gives 20 for size 0, 60 for size 2 and 100 for size 4, so a Random length, counted as
// 80, is not the longest.
struct Arc {
  int size = 0;  // 0..4, or 5 for Random
  int dir = 0;
  int speed = 0;
  int angle = 0;
  int Degrees() const { return size == 5 ? kRandomLengthDegrees : 20 * (size + 1); }
};

// There may be fewer lines than rings; rings past the last line have no arcs.
struct Stage {
  eGameType type = eGameType::def;
  int playTime = 0, rewardCount = 0, rings = 1, specialInfo = 0;
  uint32_t colours[3] = {};
  std::vector<std::vector<Arc>> lines;  // EnemyMax entries
};

// Rounds up or down by chance so that the average follows the range. For 1..3 at t = 0.25 the
// value is 1.5, which gives 1 or 2 equally often; a whole value comes back unchanged. One number
// is drawn in each case.
int Stochastic(Range r, double t, Rng& rng) {
  double v = r.from + (r.to - r.from) * t;
  double lo = std::floor(v);
  return static_cast<int>(lo) + (rng.Unit() < v - lo ? 1 : 0);
}

// Settles the count, sizes, speed and directions of one line first, then trims the arcs to the
// degree budget, and places them on the circle last, because the gaps depend on the trimmed
// lengths.
std::vector<Arc> MakeLine(const Curve& c, const Band& b, int number, int arcs, int sizeTop, int speedBase, Rng& rng) {
  std::vector<Arc> line;
  if (arcs <= 0) return line;
  // Five arcs become three, each up to two sizes longer.
  if (arcs >= 2 && rng.Percent(b.heavy)) {  // fewer, longer arcs
    arcs = (arcs + 1) / 2;
    sizeTop = std::min(4, sizeTop + 2);
  }
  int speed = speedBase;
  // The test for speed > 0 comes first, so the index cannot fall below 0.
  if (speed > 0 && rng.Percent(b.slower)) --speed;
  // Before the stage number is reached the roll is not made at all, so moving random-dir-from
  // changes the rest of the stream for the stages it passes over. The same goes for the speed roll
  // below.
  const bool randDir = number >= c.randomDirFrom && rng.Percent(b.randomDir);
  const bool randSpeed = number >= c.randomSpeedFrom && rng.Percent(b.randomSpeed);
  const bool mixed = arcs >= 2 && !randDir && rng.Percent(b.mixed);
  const int dir0 = rng.Percent(50) ? 0 : 1;
  for (int j = 0; j < arcs; ++j) {
    Arc a;
    // About half of the arcs come out one size shorter than the top size.
    a.size = sizeTop > 0 && rng.Percent(50) ? sizeTop - 1 : sizeTop;
    if (rng.Percent(b.randomLength)) a.size = 5;
    // In a mixed line every second arc runs against the first one.
    a.dir = randDir ? 2 : (mixed && (j % 2 == 1) ? 1 - dir0 : dir0);
    a.speed = randSpeed ? 5 : speed;
    line.push_back(a);
  }
  // Keep within the degree budget and leave min-gap between neighbours: shorten the longest arc
  // (a Random one first becomes Normal), and drop arcs only when all are as short as they go.
  auto sum = [&] {
    int s = 0;
    for (const Arc& a : line) s += a.Degrees();
    return s;
  };
  // The smaller of the degree budget and what the gaps leave. With 220 and 30, five arcs may cover
  // min(220, 360 - 150) = 210 degrees. It is worked out again each turn because dropping an arc
  // frees its gap.
  auto cap = [&] { return std::min(c.maxArcDegrees, 360 - static_cast<int>(line.size()) * c.minGap); };
  // Every turn shortens or removes an arc, so the loop ends. One arc always stays: ReadCurve keeps
  // the budget at 20 or more and the gap at 180 or less, and a shortest arc of 20 degrees fits
  // that. The division by line.size() below relies on it.
  while (!line.empty() && sum() > cap()) {
    auto longest = std::max_element(line.begin(), line.end(),
                                     [](const Arc& x, const Arc& y) { return x.Degrees() < y.Degrees(); });
    if (longest->size == 5) longest->size = 2;
    else if (longest->size > 0) --longest->size;
    else line.pop_back();
  }
  // Even gaps from a random start; whole degrees so the last gap is never the smallest.
  const int gap = (360 - sum()) / static_cast<int>(line.size());
  // Seven arcs of 20 degrees leave 220, so each gap is 31 and the 3 degrees left over go to the
  // last gap, which becomes 34.
  int pos = rng.Below(360);
  for (Arc& a : line) {
    a.angle = pos % 360;
    pos += a.Degrees() + gap;
  }
  return line;
}

// Estimates the time ring by ring. One ring with two arcs of 60 degrees at speed 100, under the
// default timing: 1.54 fixed, 360 / (2 * 100) = 1.8 of waiting and 2 / (2/3 * 0.6) = 5 of drawing
// make 8.34. Times 1.5 plus 5 is 17.51, rounded up to 20.
int PlayTimeFor(const Curve& c, const Stage& s) {
  const Timing& t = c.timing;
  double total = 0;
  for (int k = 0; k < s.rings; ++k) {
    double ring = t.grow + t.fill + t.between;
    if (k < static_cast<int>(s.lines.size()) && !s.lines[k].empty()) {
      const auto& line = s.lines[k];
      int degrees = 0;
      double slowest = 1e9;
      for (const Arc& a : line) {
        degrees += a.Degrees();
        // A Random speed is counted as the slowest one, so the limit errs towards more time.
        slowest = std::min(slowest, a.speed == 5 ? kSpeeds[0] : kSpeeds[a.speed]);
      }
      // Cannot reach 0: MakeLine keeps the arcs within max-arc-degrees, which ReadCurve limits to
      // 300, so at least a sixth of the circle is free.
      const double free = (360.0 - degrees) / 360.0;
      ring += 360.0 / (static_cast<double>(line.size()) * slowest);  // waiting for the first gap
      ring += t.draw / (free * t.efficiency);
    } else {
      ring += t.draw;
    }
    total += ring;
  }
  return static_cast<int>(std::ceil((total * t.slack + t.extra) / t.round) * t.round);
}

void PickColours(const Curve& c, Rng& rng, uint32_t out[3]) {
  // Three entries spread round the palette (which runs round the colour wheel): each at least a
  // quarter of the way from the others.
  const int n = static_cast<int>(c.palette.size());
  // With 12 colours the step is 3. For a = 10, b falls on 13 to 15; if it is 14, room is 19 - 17 =
  // 2 and d falls on 17 to 19. With d = 17 the indices wrap to 10, 2 and 5.
  const int step = n / 4 > 0 ? n / 4 : 1;
  const int a = rng.Below(n);
  const int b = a + step + rng.Below(step);
  // How far d may move on from its nearest place and still stay a full step short of `a` on the
  // next time round.
  const int room = (a + n - step) - (b + step);
  const int d = b + step + (room > 0 ? rng.Below(room + 1) : 0);
  int idx[3] = {a % n, b % n, d % n};
  // Without the swap the second and third colour would always follow the first in the same
  // direction round the palette.
  if (rng.Percent(50)) std::swap(idx[1], idx[2]);
  for (int i = 0; i < 3; ++i) out[i] = c.palette[static_cast<size_t>(idx[i])];
}

// Writes the fields in the order of the heading main puts into the table. An arc of size 2,
// direction 0, speed 3 at 45 degrees reads "2L0D3S45A", and a line starts with its number of arcs.
std::string StageLine(const Stage& s) {
  char buf[16];
  std::string out = std::to_string(static_cast<int>(s.type)) + "," + std::to_string(s.playTime) + ",";
  // For the other types the field stays empty, but its comma is still written so that the later
  // fields keep their places.
  if (s.type == eGameType::item) out += std::to_string(s.rewardCount);
  out += "," + std::to_string(s.rings);
  for (uint32_t colour : s.colours) {
    std::snprintf(buf, sizeof buf, ",%06X", colour & 0xFFFFFFu);
    out += buf;
  }
  out += "," + std::to_string(s.lines.size());
  // Always three fields, empty ones for missing lines, for the same reason.
  for (size_t k = 0; k < 3; ++k) {
    out += ",";
    if (k >= s.lines.size()) continue;
    out += std::to_string(s.lines[k].size()) + "_";
    for (size_t j = 0; j < s.lines[k].size(); ++j) {
      const Arc& a = s.lines[k][j];
      if (j > 0) out += "_";
      out += std::to_string(a.size) + "L" + std::to_string(a.dir) + "D" + std::to_string(a.speed) + "S" +
             std::to_string(a.angle) + "A";
    }
  }
  out += "," + std::to_string(s.specialInfo);
  return out;
}

// One draw of stage `number` of band `b` at position `t` along it (0 its start, 1 its end).
Stage DrawStage(const Curve& c, const Band& b, int number, int inBand, double t, Rng& rng) {
  // The order of the draws is part of the result: adding, removing or swapping one changes the
  // stages made from the same seed. `t` sets the level of the ranges, while `inBand` only decides
  // about the time limit.
  Stage s;
  s.rings = std::clamp(Stochastic(b.rings, t, rng), 1, 3);
  const int arcs = std::clamp(Stochastic(b.arcs, t, rng), 0, kMaxEnemiesPerLine);
  const int sizeTop = std::clamp(Stochastic(b.size, t, rng), 0, 4);
  const int speedBase = std::clamp(Stochastic(b.speed, t, rng), 0, 4);
  PickColours(c, rng, s.colours);

  // Arcs of 0 leave the stage without lines. Otherwise `spare` may take the line of the last ring
  // away, but only when at least one other line stays.
  int enemyMax = arcs == 0 ? 0 : s.rings;
  if (enemyMax >= 2 && rng.Percent(b.spare)) --enemyMax;
  for (int k = 0; k < enemyMax; ++k) {
    int n = arcs;
    // Takes one arc off this line alone, and never the last one.
    if (n > 1 && rng.Percent(b.ease)) --n;
    s.lines.push_back(MakeLine(c, b, number, n, sizeTop, speedBase, rng));
  }
  // Comes last because the time is worked out from the finished lines. A playTime of 0 is what
  // main counts as untimed.
  if (b.timed > 0 && inBand % b.timed == 0) s.playTime = PlayTimeFor(c, s);
  return s;
}

// `measured` and `target` carry meaning only when wasMeasured is set, that is, in bands with a
// target.
struct Generated {
  Stage stage;
  ringsip::StageDifficulty measured;
  bool wasMeasured = false;
  double target = -1;
};

// Every stage of the curve. In a band with a target, each stage is drawn `candidates` times (each
// draw from its own stream; more, up to four times as many, while none comes within `tolerance`)
// and the draw whose measured difficulty lies nearest the band's target at that stage is kept;
// draws the auto-player cannot clear are never kept.
std::vector<Generated> Generate(const Curve& c, const std::string& assets, std::string& error) {
  std::vector<Generated> stages;
  // Counts on across the bands, so the items keep their turn over the whole curve.
  int itemStages = 0;
  ringsip::MeasureOptions mo;
  mo.seeds = c.measureSeeds;
  mo.assets = assets;
  for (const Band& b : c.bands) {
    for (int number = b.first; number <= b.last; ++number) {
      const int inBand = number - b.first + 1;
      // A band of one stage would divide by zero here and counts as its own start.
      const double along = b.last == b.first ? 0.0 : static_cast<double>(number - b.first) / (b.last - b.first);
      // A breather: drawn at the band's starting level and, with a target, aiming below its place.
      const bool rest = b.rest > 0 && inBand % b.rest == 0;
      const double t = rest ? 0.0 : along;
      // Halfway along a target of 20..40 the aim is 30; a breather there with a rest-depth of 30
      // aims at 21.
      const double aimAt = (b.target.from + (b.target.to - b.target.from) * along) * (rest ? 1 - c.restDepth / 100.0 : 1);

      const eGameType type = c.rewards[static_cast<size_t>(number - 1) % c.rewards.size()];
      const int rewardCount = type == eGameType::item ? c.items[static_cast<size_t>(itemStages++) % c.items.size()] : 0;
      const int special = c.pickups[static_cast<size_t>(number - 1) % c.pickups.size()];
      const bool aim = b.hasTarget;
      const int draws = aim ? c.candidates : 1;
      Generated best;
      double bestMiss = 1e18;
      // With 8 candidates, a tolerance of 15 and a target of 40, all 8 are drawn; while the best
      // is still more than 6 away, drawing goes on up to 32.
      for (int k = 0; k < draws || (aim && k < 4 * draws && bestMiss > best.target * c.tolerance / 100.0); ++k) {
        // The stream depends on the seed, the stage number and the draw only, not on stages made
        // earlier.
        Rng rng(c.seed * 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(number) +
                0x9E3779B97F4A7C15ull * static_cast<uint64_t>(k));
        Generated g;
        g.stage = DrawStage(c, b, number, inBand, t, rng);
        // Set after the draw and without random numbers, so editing the rewards, items or pickups
        // leaves rings and arcs as they were when no target is measured.
        g.stage.type = type;
        g.stage.rewardCount = rewardCount;
        g.stage.specialInfo = special;
        if (!aim) {
          best = g;
          break;
        }
        g.target = aimAt;
        std::vector<std::string_view> values;
        StageInfo info;
        const std::string line = StageLine(g.stage);
        if (!ParseStageText(line, info, values)) {
          error = "stage " + std::to_string(number) + ": the game rejects '" + line + "'";
          return {};
        }
        // Levels count from 0 here. A failure gives up the whole run, and main recognises it by
        // the error text, not by the empty result.
        if (!ringsip::MeasureStageInfo(info, number - 1, mo, g.measured, &error)) return {};
        g.wasMeasured = true;
        const double miss = g.measured.cleared ? std::fabs(g.measured.difficulty - g.target) : 1e12;
        // On a tie the earlier draw stays.
        if (miss < bestMiss) {
          bestMiss = miss;
          best = g;
        }
      }
      stages.push_back(std::move(best));
    }
  }
  return stages;
}

// The game's parser must take every line, and the rules the scene and play rely on must hold.
bool CheckStage(const Curve& c, int number, const Stage& s, const std::string& line) {
  // A line the parser refuses ends the check at once, since `info` is then of no use. The other
  // rules are all tried and each breach is reported, so one run shows everything wrong with a
  // stage.
  std::vector<std::string_view> values;
  StageInfo info;
  if (!ParseStageText(line, info, values)) {
    std::cerr << "stage " << number << ": the game rejects '" << line << "': " << info.LoadError() << "\n";
    return false;
  }
  bool ok = true;
  auto fail = [&](const std::string& what) {
    std::cerr << "stage " << number << ": " << what << "\n";
    ok = false;
  };
  if (info.EnemyMax > info.RollMax) fail("more enemy lines than rings");
  for (size_t k = 0; k < s.lines.size(); ++k) {
    int sum = 0;
    for (const Arc& a : s.lines[k]) {
      sum += a.Degrees();
      if (a.dir == 2 && number < c.randomDirFrom) fail("Random direction before random-dir-from");
      if (a.speed == 5 && number < c.randomSpeedFrom) fail("Random speed before random-speed-from");
    }
    if (sum > c.maxArcDegrees) fail("arcs of line " + std::to_string(k) + " cover " + std::to_string(sum) + " degrees");
    if (s.lines[k].size() > static_cast<size_t>(kMaxEnemiesPerLine)) fail("too many arcs on a line");
  }
  return ok;
}

void PrintSummary(const std::vector<Generated>& stages) {
  static const char* kSpeedNames[6] = {"vs", "s", "n", "f", "vf", "r"};
  for (size_t i = 0; i < stages.size(); ++i) {
    const Stage& s = stages[i].stage;
    std::printf("%3zu type %d rings %d time %3d", i + 1, static_cast<int>(s.type), s.rings, s.playTime);
    if (stages[i].wasMeasured)
      std::printf("  difficulty %6.2f (target %6.2f)", stages[i].measured.difficulty, stages[i].target);
    std::printf("  |");
    for (const auto& line : s.lines) {
      int deg = 0;
      for (const Arc& a : line) deg += a.Degrees();
      // The first arc can speak for its line: MakeLine gives all arcs of a line the same speed,
      // and Random direction to all or none.
      std::printf(" %zu arcs %3d deg %-2s%s |", line.size(), deg, line.empty() ? "-" : kSpeedNames[line[0].speed],
                  !line.empty() && line[0].dir == 2 ? " rd" : "   ");
    }
    std::printf("\n");
  }
}

// `exists` tells a missing file from an empty one. Binary mode keeps the comparison byte for byte.
std::string ReadFile(const fs::path& p, bool& exists) {
  std::ifstream in(p, std::ios::binary);
  exists = static_cast<bool>(in);
  std::ostringstream ss;
  if (exists) ss << in.rdbuf();
  return ss.str();
}

// Exactly three digits, so other files in the folder are left alone and std::stoi in main cannot
// fail on the name.
bool IsStageFileName(const std::string& name) {
  return name.size() == 3 && std::all_of(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

// Everything is generated and checked in memory before the first file is touched. The exit code is
// 2 for a wrong command line and 1 for an error or, with --check, for files out of date.
int main(int argc, char** argv) {
  bool check = false, summary = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check") check = true;
    else if (a == "--summary") summary = true;
    else args.push_back(a);
  }
  if (args.size() != 2) {
    std::cerr << "usage: stagegen [--check] [--summary] <stages.curve> <assets folder>\n";
    return 2;
  }
  Curve curve;
  try {
    curve = ReadCurve(args[0]);
  } catch (const CurveError& e) {
    std::cerr << args[0] << ":" << e.line << ": " << e.what << "\n";
    return 1;
  }

  std::string error;
  const std::vector<Generated> generated = Generate(curve, args[1], error);
  if (!error.empty()) {
    std::cerr << "stagegen: " << error << "\n";
    return 1;
  }
  std::vector<Stage> stages;
  for (const Generated& g : generated) stages.push_back(g.stage);
  std::vector<std::string> lines;
  bool ok = true;
  for (size_t i = 0; i < stages.size(); ++i) {
    lines.push_back(StageLine(stages[i]));
    // CheckStage stands on the left of the && so that it still runs for the stages after a bad
    // one.
    ok = CheckStage(curve, static_cast<int>(i) + 1, stages[i], lines.back()) && ok;
  }
  if (!ok) return 1;
  if (summary) PrintSummary(generated);

  // What the files must hold.
  std::vector<std::pair<fs::path, std::string>> files;
  const fs::path assets = args[1];
  std::string table =
      "#GameType,PlayTime,RewardCount,RollMax,Color0,Color1,Color2,EnemyMax,Enemy0,Enemy1,Enemy2,SpecialInfo\n"
      "# Generated by tools/stagegen from tools/stages.curve; edit the curve, not this file.\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    char name[32];
    // Stage 7 becomes "007". The limit of 999 stages in ReadCurve keeps the names at three digits.
    std::snprintf(name, sizeof name, "%03d", static_cast<int>(i) + 1);
    files.emplace_back(assets / "level" / name, lines[i] + "\n");
    table += lines[i] + "\n";
  }
  files.emplace_back(assets / "table" / "stage_info", table);

  // Stage files numbered beyond the curve would be loaded too: they go.
  std::vector<fs::path> stale;
  std::error_code ec;
  // With the error code a folder that does not exist yet simply means there is nothing stale.
  if (fs::is_directory(assets / "level", ec)) {
    for (const auto& entry : fs::directory_iterator(assets / "level")) {
      const std::string name = entry.path().filename().string();
      // Only collected here; removal waits until the folder is no longer being walked.
      if (IsStageFileName(name) && std::stoi(name) > static_cast<int>(lines.size())) stale.push_back(entry.path());
    }
  }

  int differing = 0;
  for (const auto& [path, text] : files) {
    bool exists = false;
    // Files that already hold the right text are not rewritten. ReadFile sets `exists` before the
    // right side of the && looks at it, which tells a missing file from one that matches.
    if (ReadFile(path, exists) == text && exists) continue;
    ++differing;
    if (check) {
      std::cerr << path.string() << (exists ? " differs from the curve\n" : " is missing\n");
      continue;
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::cerr << "cannot write " << path.string() << "\n";
      return 1;
    }
  }
  for (const fs::path& p : stale) {
    ++differing;
    // --check only reports; stale files count as differences in both modes.
    if (check) std::cerr << p.string() << " is not part of the curve\n";
    else fs::remove(p);
  }

  int timed = 0;
  for (const Stage& s : stages) timed += s.playTime > 0 ? 1 : 0;
  if (check) {
    if (differing > 0) {
      std::cerr << differing << " file(s) out of date; run: stagegen " << args[0] << " " << args[1] << "\n";
      return 1;
    }
    std::cout << stages.size() << " stages match the curve\n";
  } else {
    std::cout << "stagegen: " << stages.size() << " stages (" << timed << " timed), " << differing
              << " file(s) written or removed\n";
  }
  return 0;
}
