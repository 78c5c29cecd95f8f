// Rewards flying to the header's counters: what is sent, how the counter counts up as icons land,
// and that it always ends on the wallet's value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "kit/FeelReport.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "ui/RewardFlights.h"

namespace {

// Drives the reward flights component frame by frame in a bare scene with two labels and a small
// icon pool. Each test names a source point, passes a new wallet value through the header's
// refresh, and steps frames while the landing icons move the label towards the wallet. The source
// is shared static state that counts only within its own frame, so it has to be set right before
// the refresh it belongs to.
constexpr float kStep = 1.0f / 60;

class RewardFlightsTest : public ::testing::Test {
 protected:
  static constexpr int kPool = 8;

  RewardFlightsTest() {
    // Clock and source are static and outlive a test, so both are put back before the scene is
    // built.
    eng::Time::Reset();
    RewardFlights::ResetSource();
    kit::SetFeelListener(&OnFeel, this);
    eng::Scene::BuildScope build(scene);
    eng::GameObject* root = scene.CreateObject("Header");
    for (int k = 0; k < 2; ++k) counters[k] = scene.CreateObject("Counter", root)->AddComponent<kit::Label>();
    eng::GameObject* o = scene.CreateObject("RewardFlights", root);
    flights = o->AddComponent<RewardFlights>();
    // Kind is used as an index into counters, so labels and targets must be listed in the enum's
    // order.
    flights->Counters = {counters[0], counters[1]};
    flights->Targets = {eng::Vec2{40, 60}, eng::Vec2{164, 60}};
    for (int i = 0; i < kPool; ++i) flights->Icons.push_back(scene.CreateObject("Icon", o)->AddComponent<kit::Sprite>());
  }
  ~RewardFlightsTest() override {
    // The listener holds a raw pointer to this fixture; it is unhooked here, before the members
    // are destroyed, so no later event reaches a dead events vector.
    kit::SetFeelListener(nullptr, nullptr);
    RewardFlights::ResetSource();
  }

  void Frame() { scene.Frame(kStep); }
  void Run(double seconds) {
    // Rounds to whole frames: 0.4 s is 24 frames, 0.05 s is 3.
    for (int i = static_cast<int>(seconds / kStep + 0.5); i > 0; --i) Frame();
  }
  // The header's refresh, as its UpdateInfo makes it: the counter shows what Notice gives.
  int Refresh(RewardFlights::Kind kind, int wallet) {
    const int shown = flights->Notice(kind, wallet);
    // Only this first value is written here; while icons fly, the component itself updates the
    // label during Frame.
    counters[kind]->SetText(std::to_string(shown));
    return shown;
  }
  std::string Shown(RewardFlights::Kind kind) const { return counters[kind]->text(); }

  static void OnFeel(const kit::FeelEvent& e, void* self) {
    // Name and kind are copied into strings so that a record does not depend on the event after
    // the callback returns.
    static_cast<RewardFlightsTest*>(self)->events.push_back(
        {std::string(e.name), std::string(e.kind), e.amount, e.icons, e.counter, e.wallet});
  }
  struct Event {
    std::string name, kind;
    int amount, icons, counter, wallet;
  };

  eng::Scene scene;
  RewardFlights* flights = nullptr;
  kit::Label* counters[2] = {};
  std::vector<Event> events;
};

TEST_F(RewardFlightsTest, ACreditWithASourceFliesInAndTheCounterCountsUpAsTheIconsLand) {
  // One icon per unit up to the cap; beyond it, as with 20, an icon carries several units.
  struct Case {
    int amount, icons;
  } cases[] = {{1, 1}, {3, 3}, {20, RewardFlights::MaxIcons}};
  int wallet = 10;
  // Sets the starting count without a source; the wallet then goes 10, 11, 14, 34.
  Refresh(RewardFlights::Gems, wallet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    events.clear();
    RewardFlights::From(eng::Vec2{360, 600});
    wallet += c.amount;
    EXPECT_EQ(Refresh(RewardFlights::Gems, wallet), wallet - c.amount) << "it shows the old count until they land";
    EXPECT_EQ(flights->inFlight(RewardFlights::Gems), c.icons);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "flight");
    EXPECT_EQ(events[0].amount, c.amount);
    EXPECT_EQ(events[0].icons, c.icons);
    EXPECT_EQ(events[0].counter, wallet - c.amount);
    EXPECT_EQ(events[0].wallet, wallet);
    // Counting up, never down and never past the wallet, one step per landing icon.
    int last = wallet - c.amount, steps = 0;
    for (int i = 0; i < 120; ++i) {
      Frame();
      const int now = std::stoi(Shown(RewardFlights::Gems));
      EXPECT_GE(now, last);
      EXPECT_LE(now, wallet);
      if (now != last) ++steps;
      last = now;
    }
    EXPECT_EQ(last, wallet);
    // Equality also means that no two icons land in the same frame, since that would show as a
    // single step.
    EXPECT_EQ(steps, c.icons);
    EXPECT_EQ(flights->iconsInFlight(), 0);
    // One event for the launch and one for the last landing, however many icons flew.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "arrive");
    EXPECT_EQ(events[1].counter, wallet);
  }
}

TEST_F(RewardFlightsTest, WithoutASourceOfThisFrameTheCountShowsAtOnce) {
  Refresh(RewardFlights::Coins, 3);
  EXPECT_EQ(Refresh(RewardFlights::Coins, 4), 4) << "no source";
  RewardFlights::From(eng::Vec2{360, 600});
  Frame();  // the source was for a credit of the frame before
  EXPECT_EQ(Refresh(RewardFlights::Coins, 6), 6);
  EXPECT_EQ(flights->iconsInFlight(), 0);
  EXPECT_TRUE(events.empty());
  // A source and a spending: nothing flies.
  RewardFlights::From(eng::Vec2{360, 600});
  EXPECT_EQ(Refresh(RewardFlights::Coins, 2), 2);
  EXPECT_EQ(flights->iconsInFlight(), 0);
}

TEST_F(RewardFlightsTest, TheCounterEndsOnTheWalletWhateverHappensMidFlight) {
  struct Case {
    const char* what;
    bool source;  // the second change comes with a source
    int change;   // and changes the wallet by this
  } cases[] = {{"a second credit with a source", true, 5},
               {"a second credit without one", false, 5},
               {"a spending", false, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two seconds let the previous case's flights land and its source expire before the count is
    // set back to 20.
    Run(2);
    int wallet = 20;
    Refresh(RewardFlights::Gems, wallet);
    RewardFlights::From(eng::Vec2{360, 600});
    wallet += 20;
    Refresh(RewardFlights::Gems, wallet);
    Run(0.4);  // the icons are on their way
    ASSERT_GT(flights->inFlight(RewardFlights::Gems), 0);
    if (c.source) RewardFlights::From(eng::Vec2{360, 900});
    wallet += c.change;
    const int shown = Refresh(RewardFlights::Gems, wallet);
    // Some icons may have landed already, so the exact count is open. After the spending the
    // wallet is 40 - 12 = 28, and the counter must not show more even though the flight was
    // heading for 40.
    EXPECT_LE(shown, wallet);
    for (int i = 0; i < 90; ++i) {
      Frame();
      EXPECT_LE(std::stoi(Shown(RewardFlights::Gems)), wallet);
    }
    EXPECT_EQ(Shown(RewardFlights::Gems), std::to_string(wallet));
    EXPECT_EQ(flights->iconsInFlight(), 0);
  }
}

TEST_F(RewardFlightsTest, CoinsAndGemsFlyTogetherAndABusyPoolShowsTheRestAtOnce) {
  Refresh(RewardFlights::Coins, 0);
  Refresh(RewardFlights::Gems, 0);
  RewardFlights::From(eng::Vec2{360, 600});
  Refresh(RewardFlights::Coins, 6);
  // Same frame as the coins, so the one source still serves this credit too; the first refresh
  // does not use it up.
  Refresh(RewardFlights::Gems, 6);
  EXPECT_EQ(flights->inFlight(RewardFlights::Coins), 6);
  // Six coins take six of the eight icons, so a credit of six gems gets only two.
  EXPECT_EQ(flights->inFlight(RewardFlights::Gems), kPool - 6) << "what is left of the pool";
  Run(0.05);
  // Every icon busy: a third credit is shown once the ones on their way land.
  RewardFlights::From(eng::Vec2{360, 600});
  Refresh(RewardFlights::Gems, 9);
  Run(1.5);
  EXPECT_EQ(Shown(RewardFlights::Coins), "6");
  EXPECT_EQ(Shown(RewardFlights::Gems), "9");
  EXPECT_EQ(flights->iconsInFlight(), 0);
}

}  // namespace
