// Cost of a frame of interface: a header, four item buttons with counts and timers, a panel with a
// blocker, switches and a picture, with the pointer pressing and releasing; a label changes its text
// every frame. Reports heap allocations per frame of steady play, which must be 0.
#include <benchmark/benchmark.h>

#include "bench/support/Frames.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Toggle.h"
#include "kit/UIInput.h"
#include "kit/Widget.h"


namespace {

// Lays out a whole interface once in the constructor, then replays it frame by frame. Step feeds
// in a scripted pointer event, rewrites the timer text and the bars, runs the scene and collects
// the draw list. Everything in Step follows from the frame number passed in, so the caller must
// keep counting upward for presses to be followed by their releases.
struct Ui {
  eng::Scene scene;
  eng::DrawList list;
  kit::Label* timer = nullptr;
  kit::ProgressBar* bars[3]{};
  int clicks = 0;

  template <class T>
  T* Make(const char* name, eng::Vec2 pos, eng::GameObject* parent = nullptr) {
    eng::GameObject* o = scene.CreateObject(name, parent);
    o->transform.localPosition = {pos.x, pos.y, 0};
    return o->AddComponent<T>();
  }

  Ui() {
    eng::Scene::BuildScope build(scene);
    Make<kit::UIInput>("input", {0, 0});
    // Header: two counters and seven letter badges.
    auto* header = Make<kit::Group>("header", {360, 56});
    for (int i = 0; i < 2; ++i) {
      // Centres 160 apart with a width of 140 leave a gap of 20 between the pills.
      auto* pill = Make<kit::Sprite>("pill", {-280.0f + 160 * i, 0}, &header->gameObject());
      pill->size = {140, 48};
      pill->cornerRadius = 24;
      auto* count = Make<kit::Label>("count", {10, 0}, &pill->gameObject());
      count->size = {100, 40};
      count->fontSize = 32;
      count->SetText(i ? "12" : "12345");
    }
    for (int i = 0; i < 7; ++i) {
      auto* badge = Make<kit::Sprite>("badge", {-30.0f + 36 * i, 0}, &header->gameObject());
      badge->shape = kit::Sprite::Shape::Circle;
      badge->size = {32, 32};
      auto* letter = Make<kit::Label>("letter", {0, 0}, &badge->gameObject());
      letter->fontSize = 20;
      // Picks one character of the word for each badge; the seven badges match its seven letters,
      // so i must stay below 7.
      letter->SetText(std::string(1, "JACKPOT"[i]));
    }
    timer = Make<kit::Label>("timer", {360, 180});
    timer->fontSize = 44;
    timer->size = {200, 0};
    // Hold area and item buttons.
    auto* hold = Make<kit::Button>("hold", {360, 960});
    hold->size = {720, 640};
    hold->color = eng::Color::Clear();
    hold->name = "game.hold";
    for (int i = 0; i < 4; ++i) {
      auto* item = Make<kit::Button>("item", {144.0f + 144 * i, 1180});
      item->shape = kit::Button::Shape::Circle;
      item->size = {96, 96};
      // Captures this, so the Ui must not be copied or moved once built.
      item->onClick = [this] { ++clicks; };
      auto* count = Make<kit::Label>("count", {34, -34}, &item->gameObject());
      count->SetText("3");
      // The fourth item has no bar. The other three fill the whole of bars, which Step uses
      // without a null check.
      if (i < 3) {
        bars[i] = Make<kit::ProgressBar>("bar", {0, 60}, &item->gameObject());
        bars[i]->size = {96, 10};
      }
    }
    // An open panel: blocker, card, switches, a picture.
    auto* panel = Make<kit::Group>("panel", {360, 640});
    Make<kit::Blocker>("back", {0, 0}, &panel->gameObject())->color = eng::Color(0, 0, 0, 0.5f);
    auto* card = Make<kit::Sprite>("card", {0, 0}, &panel->gameObject());
    card->size = {560, 480};
    card->cornerRadius = 24;
    card->shadowColor = eng::Color(0, 0, 0, 0.3f);
    for (int i = 0; i < 3; ++i) {
      // Step's pointer script depends on this place: the first switch is at (160, -120) in a panel
      // at (360, 640), which is (520, 520), where the press lands.
      auto* sw = Make<kit::Toggle>("switch", {160, -120.0f + 120 * i}, &panel->gameObject());
      auto* caption = Make<kit::Label>("caption", {-280, 0}, &sw->gameObject());
      caption->size = {280, 48};
      caption->SetText("Vibration on failure");
    }
    auto* icon = Make<kit::Sprite>("icon", {-160, -120}, &panel->gameObject());
    icon->shape = kit::Sprite::Shape::Picture;
    icon->picture = kit::RegisterPicture("bench_diamond", [](kit::PicturePen& p, int) {
      // The diamond spans -0.5 to 0.5 on both axes, a unit shape around the origin.
      p.Poly({{0, -0.5f}, {0.5f, 0}, {0, 0.5f}, {-0.5f, 0}}, eng::Color::White());
      p.Circle({0, 0}, 0.2f, eng::Color::White());
    });
  }

  void Step(int frame) {
    eng::Input::BeginFrame();
    // An eight-frame cycle: press, move and release on a switch, a pause, press and release on the
    // blocker, then two idle frames. Each press is released within its cycle.
    switch (frame % 8) {
      case 0: eng::Input::PointerDown({520, 520}); break;  // a switch
      case 1: eng::Input::PointerMove({525, 525}); break;
      case 2: eng::Input::PointerUp({525, 525}); break;
      case 4: eng::Input::PointerDown({20, 20}); break;  // on the blocker
      case 5: eng::Input::PointerUp({20, 20}); break;
      default: break;
    }
    char text[16];
    // Counts from 5400 down to 1 and starts over, never reaching 0. Frame 0 shows 90:00 and frame
    // 1 shows 89:59, so the label has new text every frame.
    const int left = 5400 - frame % 5400;
    std::snprintf(text, sizeof text, "%02d:%02d", left / 60 % 100, left % 60);
    timer->SetText(text);
    // Falls from 599/600 to 0 every 600 frames, then jumps back up.
    for (auto* b : bars) b->SetValue(static_cast<float>(left % 600) / 600.0f);
    scene.Frame(1.0f / 60);
    eng::CollectDrawList(scene, list);
  }
};

void BM_InterfaceFrame(benchmark::State& state) {
  eng::Input::Reset();
  Ui ui;
  int frame = 0;
  // 120 frames are fifteen full pointer cycles, so every kind of event has happened before
  // counting starts, and measuring begins on a fresh press.
  for (; frame < 120; ++frame) ui.Step(frame);  // warm up: storage reaches its steady size
  const double allocs = benchsupport::AllocsPerStep(state, [&] { ui.Step(frame++); });
  // The size of the last frame's list, not an average.
  state.counters["draw_cmds"] = static_cast<double>(ui.list.cmds().size());
  if (allocs != 0) state.SkipWithError("heap allocations in steady interface frames");
  benchmark::DoNotOptimize(ui.clicks);
  // Pointer state is held statically, outside the Ui, so it is cleared here as well as at the
  // start to keep one run from affecting the next.
  eng::Input::Reset();
}
BENCHMARK(BM_InterfaceFrame);

}  // namespace

BENCHMARK_MAIN();
