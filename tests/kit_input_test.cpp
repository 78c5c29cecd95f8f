#include <string>
#include <vector>

#include "engine/Input.h"
#include "kit/Button.h"
#include "kit/Toggle.h"
#include "kit/UIInput.h"
#include "kit/Widget.h"
#include "tests/kit_test_support.h"

namespace {

using eng::Vec2;

// ---------------- the input front's event queue ----------------

TEST(KitPointerEvents, KeptInOrderWithinAFrame) {
  eng::Input::Reset();
  eng::Input::BeginFrame();
  eng::Input::PointerDown({10, 10});
  eng::Input::PointerDown({20, 20});  // already held: ignored
  eng::Input::PointerMove({30, 30});
  eng::Input::PointerMove({40, 40});  // replaces the move before it
  eng::Input::PointerUp({50, 50});
  eng::Input::PointerUp({60, 60});  // not held: ignored
  eng::Input::PointerDown({70, 70});
  using T = eng::PointerEvent::Type;
  const struct {
    T type;
    Vec2 pos;
  } want[] = {{T::Down, {10, 10}}, {T::Move, {40, 40}}, {T::Up, {50, 50}}, {T::Down, {70, 70}}};
  ASSERT_EQ(eng::Input::PointerEventCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(eng::Input::GetPointerEvent(i).type, want[i].type) << i;
    EXPECT_EQ(eng::Input::GetPointerEvent(i).position, want[i].pos) << i;
  }
  EXPECT_TRUE(eng::Input::GetPointer());
  EXPECT_TRUE(eng::Input::GetPointerDown());
  EXPECT_TRUE(eng::Input::GetPointerUp());

  // Full: further events change only the state.
  for (int i = 0; i < 100; ++i) {
    eng::Input::PointerUp({1, 1});
    eng::Input::PointerDown({2, 2});
  }
  EXPECT_EQ(eng::Input::PointerEventCount(), eng::Input::kMaxPointerEvents);
  EXPECT_TRUE(eng::Input::GetPointer());

  eng::Input::BeginFrame();
  EXPECT_EQ(eng::Input::PointerEventCount(), 0);
  EXPECT_TRUE(eng::Input::GetPointer());  // still held
  eng::Input::Reset();
}

// ---------------- buttons under the pointer ----------------

class KitInput : public kittest::KitScene {
 protected:
  // A button that writes its events into the journal as "<name> down", "<name> up", "<name> click".
  kit::Button* MakeButton(const std::string& name, Vec2 pos, Vec2 size = {200, 100},
                          eng::GameObject* parent = nullptr) {
    auto* b = Make<kit::Button>(name, pos, parent);
    b->name = name;
    b->size = size;
    b->onPress = [this, name](bool down) { journal.push_back(name + (down ? " down" : " up")); };
    b->onClick = [this, name] { journal.push_back(name + " click"); };
    return b;
  }
  using Lines = std::vector<std::string>;
  Lines Take() {
    Lines out;
    out.swap(journal);
    return out;
  }
  Lines journal;
};

TEST_F(KitInput, PressReleaseAndClick) {
  auto* b = MakeButton("play", {360, 1120});
  Down({360, 1120});
  EXPECT_EQ(Take(), (Lines{"play down"}));
  EXPECT_TRUE(b->pressed());
  EXPECT_TRUE(b->showsPressed());
  EXPECT_EQ(input->held(), b);
  Frame();  // holding: nothing new
  EXPECT_TRUE(Take().empty());
  Up({400, 1100});  // still on the button
  EXPECT_EQ(Take(), (Lines{"play up", "play click"}));
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(input->held(), nullptr);

  // Down and up within one frame is a whole tap.
  Frame([] {
    eng::Input::PointerDown({360, 1120});
    eng::Input::PointerUp({360, 1120});
  });
  EXPECT_EQ(Take(), (Lines{"play down", "play up", "play click"}));
}

TEST_F(KitInput, ReleaseOutsideGivesNoClick) {
  auto* b = MakeButton("play", {360, 1120});
  Down({360, 1120});
  Move({360, 800});  // off the button: still held, no longer looks pressed
  EXPECT_TRUE(b->pressed());
  EXPECT_FALSE(b->showsPressed());
  Up({360, 800});
  EXPECT_EQ(Take(), (Lines{"play down", "play up"}));

  // Sliding back on before letting go clicks.
  Down({360, 1120});
  Move({360, 800});
  Move({300, 1100});
  EXPECT_TRUE(b->showsPressed());
  Up({300, 1100});
  EXPECT_EQ(Take(), (Lines{"play down", "play up", "play click"}));

  // A press that starts off every button, released on one, does nothing.
  Down({20, 20});
  Up({360, 1120});
  EXPECT_TRUE(Take().empty());
}

TEST_F(KitInput, TopmostButtonWins) {
  // All three overlap at (360, 640); c is made first but lies on a higher layer.
  auto* c = MakeButton("c", {360, 640});
  c->layer = 3;
  MakeButton("a", {360, 640});
  auto* b = MakeButton("b", {400, 640});
  Click({360, 640});
  EXPECT_EQ(Take(), (Lines{"c down", "c up", "c click"}));
  EXPECT_EQ(kit::UIInput::HitTest(scene, {360, 640}), c);

  c->layer = 0;  // same layer: the one drawn last is on top
  Click({360, 640});
  EXPECT_EQ(Take(), (Lines{"b down", "b up", "b click"}));
  EXPECT_EQ(kit::UIInput::HitTest(scene, {360, 640}), b);
  Click({280, 640});  // b does not reach there
  EXPECT_EQ(Take(), (Lines{"a down", "a up", "a click"}));
}

TEST_F(KitInput, BlockerSwallowsWhatLiesBehindIt) {
  MakeButton("behind", {360, 640});
  auto* panel = Make<kit::Group>("panel", {360, 640});
  auto* blocker = Make<kit::Blocker>("back", {0, 0}, &panel->gameObject());
  MakeButton("close", {0, 200}, {100, 100}, &panel->gameObject());

  Click({360, 640});
  EXPECT_TRUE(Take().empty());
  Click({360, 840});
  EXPECT_EQ(Take(), (Lines{"close down", "close up", "close click"}));
  EXPECT_FALSE(kit::UIInput::Tap(scene, "behind"));
  EXPECT_TRUE(Take().empty());

  // A blocker of its own size only covers that.
  blocker->fullScreen = false;
  blocker->size = {100, 100};
  Click({360, 640});
  EXPECT_TRUE(Take().empty());
  Click({430, 640});
  EXPECT_EQ(Take(), (Lines{"behind down", "behind up", "behind click"}));

  // The panel closed: everything behind works again.
  panel->gameObject().SetActive(false);
  Click({360, 640});
  EXPECT_EQ(Take(), (Lines{"behind down", "behind up", "behind click"}));
}

TEST_F(KitInput, DisabledButtonIgnoresAndSwallows) {
  MakeButton("hold area", {360, 960}, {720, 640});
  auto* item = MakeButton("item", {360, 1180}, {96, 96});
  item->shape = kit::Button::Shape::Circle;
  item->isEnabled = false;
  Click({360, 1180});
  EXPECT_TRUE(Take().empty());  // neither the item nor the hold area behind it
  EXPECT_FALSE(kit::UIInput::Tap(scene, "item"));

  item->isEnabled = true;
  Click({360, 1180});
  EXPECT_EQ(Take(), (Lines{"item down", "item up", "item click"}));
  // A round button's box corner is not the button.
  Click({360 + 46, 1180 + 46});
  EXPECT_EQ(Take(), (Lines{"hold area down", "hold area up", "hold area click"}));

  // Disabled while held: the release still comes, the click does not.
  Down({360, 1180});
  item->isEnabled = false;
  Up({360, 1180});
  EXPECT_EQ(Take(), (Lines{"item down", "item up"}));
}

// A gate that the test opens and closes, as a panel's close animation does.
class TestGate : public eng::Component, public kit::PointerGate {
 public:
  bool open = true;
  bool PointerOpen() const override { return open; }
};

TEST_F(KitInput, AClosedGateStopsPressesOnEveryButtonBelowItWithoutLettingThemThrough) {
  MakeButton("behind", {360, 640}, {720, 400});
  auto* panel = Make<kit::Group>("panel", {360, 640});
  auto* gate = panel->gameObject().AddComponent<TestGate>();
  auto* inner = Make<kit::Group>("inner", {0, 0}, &panel->gameObject());
  MakeButton("go", {0, 0}, {200, 100}, &inner->gameObject());
  gate->open = false;
  Click({360, 640});
  EXPECT_TRUE(Take().empty()) << "neither the gated button nor the one behind it";
  EXPECT_FALSE(kit::UIInput::Tap(scene, "go"));
  std::vector<std::string> names;
  kit::UIInput::TappableNames(scene, names);
  EXPECT_EQ(names, (std::vector<std::string>{"behind"}));

  gate->open = true;
  Click({360, 640});
  EXPECT_EQ(Take(), (Lines{"go down", "go up", "go click"}));
  // Closed while held: the release comes, the click does not.
  Down({360, 640});
  gate->open = false;
  Up({360, 640});
  EXPECT_EQ(Take(), (Lines{"go down", "go up"}));
}

TEST_F(KitInput, SwitchedOffOrHiddenButtonsAreSkipped) {
  MakeButton("back", {360, 640});
  auto* front = MakeButton("front", {360, 640});
  struct Case {
    const char* what;
    std::function<void(bool)> off;  // true: switch off, false: back on
  };
  const Case cases[] = {
      {"inactive object", [&](bool o) { front->gameObject().SetActive(!o); }},
      {"disabled component", [&](bool o) { front->SetEnabled(!o); }},
      {"hidden", [&](bool o) { front->visible = !o; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.off(true);
    Click({360, 640});
    EXPECT_EQ(Take(), (Lines{"back down", "back up", "back click"}));
    EXPECT_EQ(kit::UIInput::FindButton(scene, "front"), nullptr);
    EXPECT_FALSE(kit::UIInput::Tap(scene, "front"));
    c.off(false);
    Click({360, 640});
    EXPECT_EQ(Take(), (Lines{"front down", "front up", "front click"}));
  }
}

TEST_F(KitInput, ButtonSwitchedOffWhileHeldForgetsThePress) {
  auto* b = MakeButton("play", {360, 1120});
  Down({360, 1120});
  b->gameObject().SetActive(false);
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(input->held(), nullptr);
  Up({360, 1120});
  b->gameObject().SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Lines{"play down"}));
  EXPECT_FALSE(b->pressed());

  // Destroyed while held: nothing dangles.
  Down({360, 1120});
  scene.Destroy(&b->gameObject());
  Frame();
  Up({360, 1120});
  EXPECT_EQ(Take(), (Lines{"play down"}));
  EXPECT_EQ(input->held(), nullptr);
}

TEST_F(KitInput, ReleaseLostToAFullQueueStillReleases) {
  MakeButton("play", {360, 1120});
  Frame([] {
    for (int i = 0; i < eng::Input::kMaxPointerEvents / 2 - 1; ++i) {  // taps on nothing
      eng::Input::PointerDown({5, 5});
      eng::Input::PointerUp({5, 5});
    }
    eng::Input::PointerDown({360, 1120});
    eng::Input::PointerMove({360, 1121});
    eng::Input::PointerUp({360, 1120});  // no room left in the queue
  });
  EXPECT_EQ(Take(), (Lines{"play down", "play up"}));
  EXPECT_EQ(input->held(), nullptr);
}

TEST_F(KitInput, PanelScaleScalesTheHitArea) {
  auto* panel = Make<kit::Group>("panel", {360, 640});
  MakeButton("ok", {0, 100}, {200, 100}, &panel->gameObject());
  panel->transform().localScale = {0.5f, 0.5f, 1};
  Click({360 + 90, 640 + 50});  // inside at full size, outside at half
  EXPECT_TRUE(Take().empty());
  Click({360 + 40, 640 + 50});
  EXPECT_EQ(Take(), (Lines{"ok down", "ok up", "ok click"}));
  panel->transform().localScale = {0, 0, 1};  // popping up from nothing
  Click({360, 690});
  EXPECT_TRUE(Take().empty());
}

TEST_F(KitInput, PointerGoesThroughTheInterfaceCamera) {
  MakeButton("ok", {50, -100}, {40, 40});
  Click({460, 840});  // no camera: interface space is the screen, and the button is not there
  EXPECT_TRUE(Take().empty());
  auto* cam = scene.CreateObject("ui camera")->AddComponent<eng::Camera>();
  cam->space = eng::DrawSpace::Interface;
  cam->center = {0, 0};
  cam->pixelsPerUnit = 2;
  // The camera draws interface (50, -100) at screen (460, 840); a press there is on the button.
  EXPECT_EQ(cam->WorldToScreen({50, -100}), Vec2(460, 840));
  Click({460, 840});
  EXPECT_EQ(Take(), (Lines{"ok down", "ok up", "ok click"}));
  Click({360 + 150, 840});
  EXPECT_TRUE(Take().empty());
}

TEST_F(KitInput, TapByName) {
  auto* play = MakeButton("title.play", {360, 1120});
  MakeButton("title.store", {600, 1120}, {100, 100});
  auto* hidden = MakeButton("pause.home", {360, 640});
  hidden->gameObject().SetActive(false);
  auto* off = MakeButton("title.avatar", {100, 1120}, {100, 100});
  off->isEnabled = false;

  EXPECT_TRUE(kit::UIInput::Tap(scene, "title.play"));
  EXPECT_EQ(Take(), (Lines{"title.play down", "title.play up", "title.play click"}));
  EXPECT_FALSE(play->pressed());
  EXPECT_FALSE(kit::UIInput::Tap(scene, "pause.home"));
  EXPECT_FALSE(kit::UIInput::Tap(scene, "title.avatar"));
  EXPECT_FALSE(kit::UIInput::Tap(scene, "nothing"));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(kit::UIInput::TappableList(scene), "title.play, title.store");
  EXPECT_TRUE(kit::UIInput::Tap("title.store"));  // the current scene
  EXPECT_EQ(Take(), (Lines{"title.store down", "title.store up", "title.store click"}));

  // A toggle is tapped like a button.
  auto* sw = Make<kit::Toggle>("sw", {360, 300});
  sw->name = "options.sound";
  EXPECT_TRUE(kit::UIInput::Tap(scene, "options.sound"));
  EXPECT_TRUE(sw->value());
}

TEST_F(KitInput, HandlersMayCloseTheirOwnPanel) {
  MakeButton("under", {360, 640});
  auto* panel = Make<kit::Group>("panel", {360, 640});
  auto* close = MakeButton("close", {0, 0}, {100, 100}, &panel->gameObject());
  close->onPress = [&](bool down) {
    journal.push_back(down ? "close down" : "close up");
    if (!down) panel->gameObject().SetActive(false);  // closes on release: no click follows
  };
  Click({360, 640});
  EXPECT_EQ(Take(), (Lines{"close down", "close up"}));
  close->onPress = {};
  close->onClick = [&] { panel->gameObject().SetActive(false); };
  panel->gameObject().SetActive(true);
  Click({360, 640});
  Click({360, 640});  // the panel is gone: the button under it gets this one
  EXPECT_EQ(Take(), (Lines{"under down", "under up", "under click"}));
}

}  // namespace
