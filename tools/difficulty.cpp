// difficulty: how hard every stage is, as the auto-player measures it.
//
//   difficulty [--assets DIR] [--seeds N]   prints the table, one line per stage
//   --table FILE                            also writes the table into FILE
//   --png FILE                              also draws the curve into FILE, with the game's own
//                                           renderer on SDL's offscreen driver (no display needed)
//   --check FILE                            writes nothing; fails when FILE is not the table the
//                                           stages give (CTest runs it on docs/difficulty-table.txt)
//
// The columns: rings, rings with arcs, arcs, time limit (s), the tightest margin in frames between
// the straw in a band and an arc (- without one), sips (times the straw went into a band), cuts
// (sips it had to leave before the ring was in), random changes seen, arcs that turn or change
// speed at random, seconds to the clear, slack (share of a time limit left over) and the figure
// that sums them up (harness/AutoPlay.h, DifficultyOf). Counts are means over the seeds; the
// margin and the slack the tightest of them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/Draw.h"
#include "harness/AutoPlay.h"
#ifdef RINGSIP_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/SdlPlatform.h"
#endif

namespace {

#ifdef RINGSIP_HAVE_SDL
// The curve in the game's colours on the play field's deep purple, drawn as the game draws its
// frames and cut to the chart's height.
bool Plot(const ringsip::MeasureReport& r, const std::string& path) {
  using eng::Color;
  using eng::DrawSpace;
  using eng::Vec2;
  constexpr float kW = 720, kH = 600;
  constexpr float kLeft = 58, kRight = 700, kTop = 70, kBottom = 530;
  const Color grid(1, 1, 1, 0.14f), label = Color::Hex(0xC8C2F0), cyan = Color::Hex(0x3DDCFF),
              yellow = Color::Hex(0xFFD23F), amber = Color::Hex(0xFFB627), red = Color::Hex(0xFF3B5C);
  const size_t n = r.stages.size();
  double most = 10;
  for (const ringsip::StageDifficulty& d : r.stages) most = std::max(most, d.difficulty);
  const float top = static_cast<float>(std::ceil(most / 10) * 10);
  auto x = [&](int level) {
    return kLeft + (kRight - kLeft) * (n > 1 ? static_cast<float>(level) / static_cast<float>(n - 1) : 0.5f);
  };
  auto y = [&](double v) { return kBottom - (kBottom - kTop) * static_cast<float>(v) / top; };
  const std::vector<ringsip::StageIdea> ideas = ringsip::StageIdeas(r);

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ringsip::sdl::SdlOptions options;
  options.headlessVideo = true;
  options.audio = false;
  options.renderer = ringsip::sdl::RendererChoice::Software;
  ringsip::sdl::SdlPlatform platform(options);
  if (!platform.Init()) return false;
  platform.RenderFrame([&](eng::DrawList& l) {
    platform.renderer().FillVerticalGradient(Color::Hex(0x1B1640), Color::Hex(0x3A2C6E));
    l.Text(DrawSpace::Interface, 5, {kLeft, 34}, fmt::format("Difficulty of the {} stages", n), 24, Color::White(), -1);
    l.Text(DrawSpace::Interface, 5, {kLeft, 58}, "as the auto-player measures it", 15, label, -1);
    for (float v = 0; v <= top + 1e-3f; v += 10) {
      const Vec2 line[2] = {{kLeft, y(v)}, {kRight, y(v)}};
      l.Polyline(DrawSpace::Interface, 1, line, 2, 1, grid);
      l.Text(DrawSpace::Interface, 5, {kLeft - 10, y(v) + 5}, fmt::format("{}", static_cast<int>(v)), 14, label, 1);
    }
    for (int number : {1, 25, 50, 75, 100, 125, 150}) {
      if (number > static_cast<int>(n)) break;
      l.Text(DrawSpace::Interface, 5, {x(number - 1), kBottom + 22}, fmt::format("{}", number), 14, label);
    }
    l.Text(DrawSpace::Interface, 5, {(kLeft + kRight) / 2, kBottom + 48}, "stage", 15, label);
    // Each new idea: a dashed line up from the axis, and its name in the list at the top left.
    for (size_t i = 0; i < ideas.size(); ++i) {
      const float ix = x(ideas[i].level);
      for (float yy = kBottom; yy > kTop + 10; yy -= 10) {
        const Vec2 dash[2] = {{ix, yy}, {ix, yy - 5}};
        l.Polyline(DrawSpace::Interface, 2, dash, 2, 1.2f, Color(amber.r, amber.g, amber.b, 0.55f));
      }
      l.Text(DrawSpace::Interface, 5, {kLeft + 150, kTop + 36 + 21 * static_cast<float>(i)},
             fmt::format("{:>3}  {}", ideas[i].level + 1, ideas[i].name), 15, amber, -1);
    }
    l.Text(DrawSpace::Interface, 5, {kLeft + 150, kTop + 14}, "stage  new idea", 13, label, -1);
    // The curve, a dot on every stage (the timed ones yellow and larger).
    std::vector<Vec2> pts;
    for (const ringsip::StageDifficulty& d : r.stages) pts.push_back({x(d.level), y(d.difficulty)});
    l.Polyline(DrawSpace::Interface, 3, pts.data(), static_cast<uint32_t>(pts.size()), 1.6f, cyan);
    for (const ringsip::StageDifficulty& d : r.stages) {
      const bool timed = d.playTime > 0;
      l.Circle(DrawSpace::Interface, 4, {x(d.level), y(d.difficulty)}, timed ? 3.6f : 2.4f,
               !d.cleared ? red : timed ? yellow : cyan);
    }
    // Legend, bottom right.
    const float lx = kRight - 190, ly = kTop + 36;
    l.Circle(DrawSpace::Interface, 4, {lx, ly - 5}, 3, cyan);
    l.Text(DrawSpace::Interface, 5, {lx + 12, ly}, "a stage", 14, Color::White(), -1);
    l.Circle(DrawSpace::Interface, 4, {lx, ly + 16}, 3.6f, yellow);
    l.Text(DrawSpace::Interface, 5, {lx + 12, ly + 21}, "a timed stage", 14, Color::White(), -1);
  });
  const std::string full = path + ".full.png";
  if (!platform.Screenshot(full)) return false;
  // Cut the chart out of the portrait frame.
  SDL_Surface* shot = IMG_Load(full.c_str());
  std::remove(full.c_str());
  if (!shot) return false;
  const int w = shot->w, h = std::min(shot->h, static_cast<int>(std::lround(shot->w * kH / kW)));
  SDL_Surface* chart = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect area{0, 0, w, h};
  bool ok = chart && SDL_BlitSurface(shot, &area, chart, nullptr) == 0 && IMG_SavePNG(chart, path.c_str()) == 0;
  if (chart) SDL_FreeSurface(chart);
  SDL_FreeSurface(shot);
  return ok;
}
#endif

int Usage() {
  std::cerr << "usage: difficulty [--assets DIR] [--seeds N] [--table FILE] [--png FILE] | [--check FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ringsip::MeasureOptions o;
  std::string table, png, check;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--assets" && more) o.assets = argv[++i];
    else if (a == "--seeds" && more) o.seeds = std::atoi(argv[++i]);
    else if (a == "--table" && more) table = argv[++i];
    else if (a == "--png" && more) png = argv[++i];
    else if (a == "--check" && more) check = argv[++i];
    else return Usage();
  }
  if (o.seeds < 1 || (!check.empty() && (!table.empty() || !png.empty()))) return Usage();
  const ringsip::MeasureReport r = ringsip::MeasureStages(o);
  if (!r.error.empty()) {
    std::cerr << "difficulty: " << r.error << "\n";
    return 1;
  }
  const std::string text = ringsip::DifficultyTable(r);
  if (!check.empty()) {
    std::ifstream in(check, std::ios::binary);
    std::ostringstream have;
    have << in.rdbuf();
    if (!in || have.str() != text) {
      std::cerr << check << (in ? " is not the table of these stages" : " is missing")
                << "; run: difficulty --table " << check << " --png docs/difficulty-curve.png\n";
      return 1;
    }
    std::cout << check << " is the table of these stages\n";
    return 0;
  }
  std::fputs(text.c_str(), stdout);
  if (!table.empty()) {
    std::ofstream out(table, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::cerr << "difficulty: cannot write " << table << "\n";
      return 1;
    }
  }
  if (!png.empty()) {
#ifdef RINGSIP_HAVE_SDL
    if (!Plot(r, png)) {
      std::cerr << "difficulty: cannot draw " << png << "\n";
      return 1;
    }
#else
    std::cerr << "difficulty: built without SDL2, no picture\n";
    return 1;
#endif
  }
  return 0;
}
