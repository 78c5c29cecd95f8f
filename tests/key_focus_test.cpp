// The keyboard's highlight on a small board of buttons: the arrow keys go to the nearest button in
// their direction (one lying across from the highlighted one first), Tab and Shift+Tab go round in
// reading order, a screen opens on its first button and closing it goes back to where the
// highlight was, only the panel on top is reached, Space or Enter clicks once per press, a press of
// the pointer hides the ring until the next key, and the ring is drawn around the button (sliding
// over from the last one after a key's move).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/Input.h"
#include "kit/Button.h"
#include "kit/KeyFocus.h"
#include "kit/Widget.h"
#include "tests/kit_test_support.h"

namespace {

using eng::KeyCode;
using eng::Vec2;

// A panel's close animation as far as the pointer is concerned.
class Gate : public eng::Component, public kit::PointerGate {
 public:
  bool open = true;
  bool PointerOpen() const override { return open; }
};

// The board, in interface pixels (y down):
//
//   A (100,100)      B (300,100)      C (500,90)
//   D (100,300)                       E (520,300)
//           F (300,500), 400 wide
//
// and a panel with a blocker over everything and one button P, closed at first.
class KeyFocusTest : public kittest::KitScene {
 protected:
  KeyFocusTest() {
    const struct {
      const char* name;
      Vec2 at;
      Vec2 size;
    } board[] = {{"A", {100, 100}, {200, 100}}, {"B", {300, 100}, {200, 100}}, {"C", {500, 90}, {200, 100}},
                 {"D", {100, 300}, {200, 100}}, {"E", {520, 300}, {200, 100}}, {"F", {300, 500}, {400, 100}}};
    for (const auto& b : board) Add(b.name, b.at, b.size, nullptr);
    panel = scene.CreateObject("panel");
    auto* blocker = panel->AddComponent<kit::Blocker>();
    blocker->layer = 10;
    gate = panel->AddComponent<Gate>();
    Add("P", {300, 700}, {200, 100}, panel)->layer = 10;
    panel->SetActive(false);
    focus = Make<kit::KeyFocus>("focus", {0, 0});
    focus->layer = 100;
    focus->AddScreen({"A"});
    focus->AddScreen({"P"});
    Frame();
  }

  kit::Button* Add(const std::string& name, Vec2 at, Vec2 size, eng::GameObject* parent) {
    auto* b = Make<kit::Button>(name, at, parent);
    b->name = name;
    b->size = size;
    b->onClick = [this, name] { ++clicks[name]; };
    b->onPress = [this, name](bool down) { ++(down ? downs : ups)[name]; };
    buttons[name] = b;
    return b;
  }

  // A key goes down in one frame and comes up in the next.
  void Key(KeyCode k) {
    Frame([k] { eng::Input::KeyDown(k); });
    Frame([k] { eng::Input::KeyUp(k); });
  }
  void ShiftTab() {
    Frame([] {
      eng::Input::KeyDown(KeyCode::Shift);
      eng::Input::KeyDown(KeyCode::Tab);
    });
    Frame([] {
      eng::Input::KeyUp(KeyCode::Tab);
      eng::Input::KeyUp(KeyCode::Shift);
    });
  }
  std::string Focused() const { return focus->focus() ? focus->focus()->name : "none"; }

  std::map<std::string, kit::Button*> buttons;
  std::map<std::string, int> clicks, downs, ups;
  eng::GameObject* panel = nullptr;
  Gate* gate = nullptr;
  kit::KeyFocus* focus = nullptr;
};

TEST_F(KeyFocusTest, ArrowKeysGoToTheNearestButtonInTheirDirection) {
  const struct {
    const char* from;
    KeyCode key;
    const char* to;
    const char* why;
  } cases[] = {
      {"A", KeyCode::Right, "B", "the next one along the row"},
      {"B", KeyCode::Right, "C", "a little higher, still across from B"},
      {"C", KeyCode::Right, "C", "nothing further right (E is more below than right): it stays"},
      {"C", KeyCode::Up, "C", "nothing above: it stays"},
      {"A", KeyCode::Down, "D", "straight below"},
      {"B", KeyCode::Down, "F", "F lies below B; D and E are nearer but off to the side"},
      {"D", KeyCode::Right, "E", "across from D, before F which starts nearer"},
      {"F", KeyCode::Up, "D", "D and E lie across from the wide F and nearer than B; D more to its middle"},
      {"F", KeyCode::Left, "D", "nearest to the left"},
      {"E", KeyCode::Left, "D", "across the gap"},
      {"E", KeyCode::Up, "C", "straight above"},
      {"D", KeyCode::Up, "A", "straight above"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ": " + c.why);
    ASSERT_TRUE(focus->SetFocus(buttons[c.from]));
    Key(c.key);
    EXPECT_EQ(Focused(), c.to);
  }
  EXPECT_TRUE(clicks.empty()) << "moving presses nothing";
}

TEST_F(KeyFocusTest, TabGoesRoundInReadingOrderAndShiftTabBack) {
  ASSERT_EQ(Focused(), "A");
  // C sits higher than A and B but reads after them on their row.
  std::string order;
  for (int i = 0; i < 6; ++i) {
    Key(KeyCode::Tab);
    order += Focused();
  }
  EXPECT_EQ(order, "BCDEFA");
  ShiftTab();
  EXPECT_EQ(Focused(), "F") << "back past the start goes round to the end";
  ShiftTab();
  EXPECT_EQ(Focused(), "E");
}

TEST_F(KeyFocusTest, OnlyThePanelOnTopIsReachedAndClosingItGoesBackToWhereTheHighlightWas) {
  ASSERT_EQ(Focused(), "A") << "the board opens on its first button";
  Key(KeyCode::Down);
  Key(KeyCode::Right);
  ASSERT_EQ(Focused(), "E");

  panel->SetActive(true);
  Frame();
  EXPECT_EQ(Focused(), "P") << "the panel opens on its own button";
  for (KeyCode k : {KeyCode::Up, KeyCode::Down, KeyCode::Left, KeyCode::Right, KeyCode::Tab}) {
    Key(k);
    EXPECT_EQ(Focused(), "P") << "the board under the blocker is out of reach";
  }
  EXPECT_FALSE(focus->SetFocus(buttons["A"]));

  // Shrinking away: its button takes no press, and what lies under it is still covered.
  gate->open = false;
  Frame();
  EXPECT_EQ(Focused(), "none");
  Key(KeyCode::Enter);
  EXPECT_TRUE(clicks.empty());

  panel->SetActive(false);
  Frame();
  EXPECT_EQ(Focused(), "E") << "back where it was before the panel";
}

TEST_F(KeyFocusTest, SpaceOrEnterClicksOncePerPressWhenTheKeyComesUp) {
  for (KeyCode k : {KeyCode::Enter, KeyCode::Space}) {
    SCOPED_TRACE(k == KeyCode::Enter ? "Enter" : "Space");
    clicks.clear();
    downs.clear();
    ups.clear();
    Frame([k] { eng::Input::KeyDown(k); });
    EXPECT_TRUE(buttons["A"]->showsPressed());
    for (int i = 0; i < 30; ++i) Frame();  // held: no repeat
    EXPECT_EQ(downs["A"], 1);
    EXPECT_EQ(clicks["A"], 0) << "the click comes with the key going up";
    Frame([k] { eng::Input::KeyUp(k); });
    EXPECT_EQ(ups["A"], 1);
    EXPECT_EQ(clicks["A"], 1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(clicks["A"], 1);
  }

  // A panel that comes over the button while the key is down: let go without a click.
  clicks.clear();
  Frame([] { eng::Input::KeyDown(KeyCode::Enter); });
  panel->SetActive(true);
  Frame();
  Frame([] { eng::Input::KeyUp(KeyCode::Enter); });
  EXPECT_EQ(clicks["A"], 0);
  EXPECT_EQ(clicks["P"], 0) << "a key that went down elsewhere does not click the new button";
  EXPECT_FALSE(buttons["A"]->pressed());
}

TEST_F(KeyFocusTest, APointerPressHidesTheRingUntilTheNextKeyWhichOnlyBringsItBack) {
  Key(KeyCode::Right);
  ASSERT_EQ(Focused(), "B");
  ASSERT_TRUE(focus->shown());
  Click({650, 1000});  // on no button
  EXPECT_FALSE(focus->shown());
  EXPECT_EQ(focus->shownName(), "");
  Key(KeyCode::Enter);
  EXPECT_TRUE(focus->shown());
  EXPECT_EQ(clicks["B"], 0) << "the key that brings the ring back does nothing else";
  Click({650, 1000});
  Key(KeyCode::Right);
  EXPECT_EQ(focus->shownName(), "B") << "back where it was";
  Key(KeyCode::Right);
  EXPECT_EQ(focus->shownName(), "C");

  // A click with the mouse still works as before.
  Click({100, 300});
  EXPECT_EQ(clicks["D"], 1);
}

TEST_F(KeyFocusTest, TheRingIsDrawnAroundTheHighlightedButtonOnlyWhileShown) {
  auto ringAt = [this](Vec2 centre) {
    int n = 0;
    for (const eng::DrawCmd* c : CmdsOf(eng::DrawCmd::Kind::RoundRect))
      if (c->layer == 100) {
        EXPECT_EQ(c->center, centre);
        EXPECT_GT(c->a, 200.0f) << "outside the button";
        ++n;
      }
    return n;
  };
  EXPECT_GT(ringAt({100, 100}), 0);
  // A key's move slides the ring over from the last button.
  Frame([] { eng::Input::KeyDown(KeyCode::Down); });
  Frame([] { eng::Input::KeyUp(KeyCode::Down); });
  int sliding = 0;
  for (const eng::DrawCmd* c : CmdsOf(eng::DrawCmd::Kind::RoundRect))
    if (c->layer == 100) {
      EXPECT_GT(c->center.y, 100.0f);
      EXPECT_LT(c->center.y, 300.0f);
      ++sliding;
    }
  EXPECT_GT(sliding, 0);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_GT(ringAt({100, 300}), 0);
  Click({650, 1000});
  EXPECT_EQ(ringAt({100, 300}), 0) << "hidden while the pointer is used";
}

// The hold area of play: while it is on and no screen is up, the keys are play's.
TEST_F(KeyFocusTest, WhileOnlyThePlayAreaIsUpNothingIsHighlightedAndTheKeysPressNothing) {
  kit::Button* area = Add("play", {360, 960}, {720, 640}, nullptr);
  focus->playArea = area;
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) buttons[name]->gameObject().SetActive(false);
  Frame();
  EXPECT_TRUE(focus->playing());
  EXPECT_EQ(Focused(), "none");
  EXPECT_FALSE(focus->TakesKey(KeyCode::Space));
  EXPECT_FALSE(focus->TakesKey(KeyCode::Enter));
  Key(KeyCode::Tab);
  Key(KeyCode::Space);
  Key(KeyCode::Enter);
  EXPECT_EQ(Focused(), "none");
  EXPECT_TRUE(clicks.empty()) << "not even the play area is clicked by a key";

  // A panel up over play takes the keys, Space as well since the area is covered.
  panel->SetActive(true);
  Frame();
  EXPECT_FALSE(focus->playing());
  EXPECT_EQ(Focused(), "P");
  EXPECT_TRUE(focus->TakesKey(KeyCode::Space));
  Key(KeyCode::Space);
  EXPECT_EQ(clicks["P"], 1);
}

}  // namespace
