// The demo's pilot leaves every panel the game can show and plays on: each panel opened over the
// main scene is closed (or, for the jackpot, returned from once paid) and a stage is cleared
// after it. And the program's headless demo keeps clearing stages over a save on its second start
// (the daily reward's panel) and over a save that holds all seven jackpot letters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/SmartPlayerPrefs.h"
#include "engine/SqlitePrefStore.h"
#include "harness/DemoPilot.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelPause.h"
#include "ui/PanelRating.h"
#include "ui/Popup.h"
#include "ui/RandomGiftBox.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelCollection.h"
#include "wired_scene_support.h"

namespace {

bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }

class DemoPilotPanelsTest : public wiretest::WiredSceneTest {
 public:
  DemoPilotPanelsTest() { eng::Settings::Set("ads.local_mode", "skip"); }
  ringsip::MainScene& game() { return *game_; }
  eng::Scene& scene() { return *scene_; }
  using WiredSceneTest::Run;
  using WiredSceneTest::Tap;
  // Frames without the pilot until `done`, at most `seconds`.
  bool RunUntil(double seconds, const std::function<bool()>& done) {
    for (int i = static_cast<int>(seconds / wiretest::kStep); i > 0 && !done(); --i) Frame();
    return done();
  }
  // From the title into play, without the pilot.
  void IntoPlay() {
    ASSERT_TRUE(Tap("title.play"));
    ASSERT_TRUE(RunUntil(2, [&] { return phase() == SceneMain::eStage::game; }));
    Run(0.5);
  }

 protected:
  // Pilot steps and frames until `done` or `seconds` have passed; whether `done` came.
  bool Fly(ringsip::DemoPilot& pilot, double seconds, const std::function<bool()>& done) {
    for (int i = static_cast<int>(seconds / wiretest::kStep); i > 0; --i) {
      if (done()) return true;
      pilot.Step(wiretest::kStep, true);
      Frame();
    }
    return done();
  }
};

struct PanelCase {
  const char* name;
  // Opens the panel (the pilot not yet flying).
  std::function<void(DemoPilotPanelsTest&)> open;
  std::function<bool(const ringsip::MainScene&)> shown;
};

bool ServiceScreenUp(const ringsip::MainScene& g) {
  const auto* s = g.scene->FindObjectOfType<LocalGameService>(true);
  return s && s->showing() != LocalGameService::Screen::None;
}

}  // namespace

TEST_F(DemoPilotPanelsTest, LeavesEveryPanelTheGameCanShowAndClearsAStageAfterIt) {
  using T = DemoPilotPanelsTest;
  auto refs = [](const ringsip::MainScene& g) -> const SceneRefs& { return g.refs; };
  const PanelCase cases[] = {
      {"daily reward",
       [](T& c) {
         eng::Prefs::SetInt(PanelDaily::TodayKey, 0);
         c.game().refs.DailyPanel->Show(true);
       },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).DailyPanel); }},
      {"jackpot",
       [](T& c) {
         UserInfo::Manager->JackpotFlag = 127;
         c.IntoPlay();
         ASSERT_TRUE(c.RunUntil(2, [&] { return Shown(c.game().refs.JackpotPanel); }));
       },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).JackpotPanel); }},
      {"pause",
       [](T& c) {
         c.IntoPlay();
         ASSERT_TRUE(c.Tap("header.pause"));
       },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).PausePanel); }},
      {"store over the pause",
       [](T& c) {
         c.IntoPlay();
         ASSERT_TRUE(c.Tap("header.pause"));
         c.Run(0.5);
         ASSERT_TRUE(c.Tap("header.store"));
       },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).StorePanel) || Shown(refs(g).PausePanel); }},
      {"options", [](T& t) { ASSERT_TRUE(t.Tap("title.option")); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).OptionPanel); }},
      {"exit question", [](T& t) { svctest::PressBack(t.scene()); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).ExitPanel); }},
      {"store", [](T& t) { ASSERT_TRUE(t.Tap("title.store")); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).StorePanel); }},
      {"avatars", [](T& t) { ASSERT_TRUE(t.Tap("title.avatar")); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).AvatarPanel); }},
      {"album", [](T& t) { ASSERT_TRUE(t.Tap("title.collection")); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).CollectPanel); }},
      {"pop-up over the store",
       [](T& c) {
         ASSERT_TRUE(c.Tap("title.store"));
         c.Run(0.5);
         c.game().popup->ShowPopup(Popup::eStrType::NoGem);
       },
       [&](const ringsip::MainScene& g) { return Shown(g.popup) || Shown(refs(g).StorePanel); }},
      {"header menu", [](T& t) { ASSERT_TRUE(t.Tap("header.menu")); },
       [&](const ringsip::MainScene& g) { return refs(g).CommonPanel->bview; }},
      {"achievements screen",
       [](T& c) {
         c.Run(1);  // signed in
         ASSERT_TRUE(c.Tap("header.menu"));
         c.Run(0.5);
         ASSERT_TRUE(c.Tap("header.achieve"));
         c.Run(0.1);
       },
       ServiceScreenUp},
      {"leaderboard screen",
       [](T& c) {
         c.Run(1);
         ASSERT_TRUE(c.Tap("header.menu"));
         c.Run(0.5);
         ASSERT_TRUE(c.Tap("header.ranking"));
         c.Run(0.1);
       },
       ServiceScreenUp},
      {"gift box window",
       [](T& c) {
         c.IntoPlay();
         RandomGiftBox& box = *c.game().giftBox;
         box.gameObject().SetActive(true);
         box.m_bClick = false;
         box.m_bShow = false;
         box.m_UpdateTime = 0;
         c.Run(0.1);
         ASSERT_TRUE(c.Tap("gift.open"));
       },
       [](const ringsip::MainScene& g) { return g.giftBox->NoticeWnd->activeInHierarchy(); }},
      {"rating question", [](T& t) { t.game().refs.RatingPanel->Show(true); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).RatingPanel); }},
      {"avatar suggestion",
       [](T& t) { t.game().refs.AvatarUseMsgPanel->Show(true); },
       [&](const ringsip::MainScene& g) { return Shown(refs(g).AvatarUseMsgPanel); }},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open(0, /*gems=*/20);
    c.open(*this);
    if (HasFatalFailure()) return;
    Run(0.2);
    ASSERT_TRUE(c.shown(*game_)) << "the panel did not open";
    ringsip::DemoPilot pilot(*game_);
    std::vector<std::string> taps;
    pilot.onTap = [&](std::string_view name) { taps.emplace_back(name); };
    // A jackpot takes its count-up (about 7 s) before it can be left; the rest leave in seconds.
    EXPECT_TRUE(Fly(pilot, 15, [&] { return !c.shown(*game_); }))
        << "still up; the pilot tapped " << ::testing::PrintToString(taps) << ", tappable: "
        << kit::UIInput::TappableList(*scene_);
    const int stage = user().NowStage;
    EXPECT_TRUE(Fly(pilot, 30, [&] { return user().NowStage > stage; }))
        << "no stage cleared after it; the pilot tapped " << ::testing::PrintToString(taps);
  }
}

namespace {

using json = nlohmann::json;

// `ringsip --demo --headless` over a save; the number of stages it cleared.
int DemoClears(const std::string& prefs, const std::string& clock, double seconds) {
  const std::string cmd = std::string(RINGSIP_BINARY) + " --demo --headless --assets " + RINGSIP_SOURCE_ASSETS +
                          " --prefs " + prefs + " --clock " + clock + " --after " + std::to_string(seconds) +
                          " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  int clears = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line, nullptr, false);
    clears += !j.is_discarded() && j.value("type", "") == "analytics" && j.value("event", "") == "level_complete";
  }
  return clears;
}

}  // namespace

TEST(DemoProgram, KeepsClearingStagesOverASecondStartAndOverASaveWithAllLetters) {
  struct Case {
    const char* name;
    std::function<void(const std::string& prefs)> prepare;
  } cases[] = {
      // The first start counts no day; the next, a day later, opens the daily reward.
      {"second start, a day later",
       [](const std::string& prefs) { DemoClears(prefs, "2024-06-01T12:00:00", 1); }},
      {"all seven letters",
       [](const std::string& prefs) {
         std::string error;
         ASSERT_TRUE(eng::Settings::Load(std::string(RINGSIP_SOURCE_ASSETS) + "/settings.json", &error)) << error;
         std::shared_ptr<eng::PrefStore> store = eng::SqlitePrefStore::Open(prefs, &error);
         ASSERT_TRUE(store) << error;
         std::shared_ptr<eng::PrefStore> previous = eng::Prefs::Use(store);
         SmartPlayerPrefs::Init();
         SmartPlayerPrefs::SetInt("Jackpot", 127);
         eng::Prefs::Use(previous);
         SmartPlayerPrefs::ResetForTests();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engtest::TempDir dir;
    const std::string prefs = dir / "prefs.db";
    c.prepare(prefs);
    // Three stages with their results in 45 s: the panel on the way is left within seconds.
    EXPECT_GE(DemoClears(prefs, "2024-06-02T12:00:00", 45), 3);
  }
}
