// The result panel: the running score and its count-up after the panel has grown in, the best
// score, the stars one after another and only as many as earned, the reward-object camera, the
// next-stage ticket, home, and the rewarded-video gems. Through the real main scene at a fixed
// step of 1/60 s.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/GameReports.h"
#include "core/SmartPlayerPrefs.h"
#include "flow_test_support.h"
#include "kit/Label.h"

using flowtest::kStep;
using flowtest::MainScene;

namespace {

class PanelResultTest : public flowtest::FlowTest {
 protected:
  PanelResultTest() {
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(flowtest::StageLine(1));
    assets.Stages(lines);
  }
  ~PanelResultTest() override {
    rig.reset();
    sc.reset();
  }

  // A fresh scene at the title of `stage`.
  MainScene& Title(int stage, int gems = 10) {
    rig.reset();
    sc.reset();
    UserInfo::ResetForTests();
    sc = std::make_unique<eng::Scene>();
    rig = std::make_unique<MainScene>(*sc);
    rig->user().NowStage = stage;
    rig->user().GemCount = gems;
    rig->Start();
    return *rig;
  }
  // Played and cleared with `contacts` enemy contacts; `gems` left after the ticket and stars.
  MainScene& Clear(int stage, int contacts = 0) {
    Title(stage);
    flowtest::Tap(rig->playBtn);
    rig->stage->DieCount = contacts;
    EXPECT_TRUE(rig->HoldUntilStageEnds());
    return *rig;
  }
  PanelResult& panel() const { return *rig->result; }
  std::string Score() const { return panel().NowScoreNum->text(); }
  bool Shown() const { return MainScene::shown(rig->result); }

  std::unique_ptr<eng::Scene> sc;
  std::unique_ptr<MainScene> rig;
};

TEST_F(PanelResultTest, TheTargetScoreAddsStageStarsAndTheRunningTotal) {
  struct Case {
    int stage, stars, running;
    int target;
  } cases[] = {{0, 3, 0, 30}, {1, 2, 30, 150}, {4, 3, 1000, 1430}, {9, 1, 0, 910}};
  for (const auto& c : cases) {
    Title(c.stage);
    rig->user().MyScore = c.running;
    panel().SetBeforeShow(c.stars);
    EXPECT_EQ(panel().targetscore, c.target) << c.stage;
    EXPECT_EQ(panel().countscore, 1);
    EXPECT_EQ(rig->user().MyScore, c.target);  // the new running total at once
    EXPECT_EQ(Score(), "1");
  }
}

TEST_F(PanelResultTest, TheCountRunsFromOneToTheTotalInTwoSecondsOnceThePanelIsOpen) {
  Title(4);
  rig->user().MyScore = 1000;
  rig->user().HighScore = 777;
  flowtest::SoundCounter sounds;
  panel().SetBeforeShow(3);
  EXPECT_EQ(sounds.Count(eSound::levelclear), 1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(panel().BestScoreNum->text(), "777");
  flowtest::Frames(*sc, 29);  // growing: no count yet
  EXPECT_EQ(Score(), "1");
  EXPECT_FALSE(panel().enabled());
  sc->Frame(kStep);  // fully open
  EXPECT_TRUE(panel().enabled());
  flowtest::Run(*sc, 1.0f);
  EXPECT_NEAR(std::stoi(Score()), 1 + (1430 - 1) / 2, 3);
  std::vector<int> shown;
  for (int i = 0; i < 70 && panel().enabled(); ++i) {
    sc->Frame(kStep);
    shown.push_back(std::stoi(Score()));
  }
  EXPECT_FALSE(panel().enabled());
  EXPECT_EQ(Score(), "1430");
  EXPECT_NEAR(static_cast<float>(60 + shown.size()) * kStep, 2.0f, 2 * kStep);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  flowtest::Run(*sc, 1.0f);
  EXPECT_EQ(Score(), "1430");
}

// Targets past 2^25 (thousands of clears in a row) and at the largest int: the count still ends
// on the target itself and the best score goes to the leaderboard.
TEST_F(PanelResultTest, TheCountEndsOnTargetsFarBeyondTwoToTheTwentyFifth) {
  struct Reports final : IGameReports {
    int scores = 0;
    void ReportScore(const std::string&, int64_t) override { ++scores; }
  };
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int running;  // stage index 4 and three stars add 430
    int target;
  } cases[] = {
      {(1 << 25) + 1 - 430, (1 << 25) + 1},
      {(1 << 25) + 3, (1 << 25) + 433},
      {kMax - 431, kMax - 1},
      {kMax - 100, kMax},  // the sum saturates
      {kMax, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Title(4);
    Reports reports;
    IGameReports* before = UseGameReports(&reports);
    rig->user().MyScore = c.running;
    panel().SetBeforeShow(3);
    EXPECT_EQ(panel().targetscore, c.target);
    EXPECT_EQ(rig->user().MyScore, c.target);
    flowtest::Run(*sc, 0.5f + 2.0f + 2 * kStep);  // grow, then the two seconds of the count
    EXPECT_FALSE(panel().enabled()) << "the count has ended";
    EXPECT_EQ(Score(), std::to_string(c.target));
    EXPECT_EQ(reports.scores, 1);
    UseGameReports(before);
  }
}

TEST_F(PanelResultTest, OnlyTheEarnedStarsEverShowWhateverTheSceneTriggers) {
  for (int stars = 1; stars <= 3; ++stars) {
    SCOPED_TRACE(stars);
    Title(0);
    for (eng::GameObject* s : rig->stars) s->SetActive(true);  // left from an earlier result
    panel().SetBeforeShow(stars);
    for (eng::GameObject* s : rig->stars) EXPECT_FALSE(s->activeSelf());
    flowtest::Run(*sc, 0.5f);
    EXPECT_TRUE(rig->stars[0]->activeSelf());
    EXPECT_TRUE(rig->starTweens[0]->enabled());
    EXPECT_FALSE(rig->stars[1]->activeSelf());
    panel().Star2Effect();
    panel().Star3Effect();
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(rig->stars[static_cast<size_t>(i)]->activeSelf(), i < stars) << i;
      EXPECT_EQ(rig->starTweens[static_cast<size_t>(i)]->enabled(), i < stars) << i;
    }
  }
}

TEST_F(PanelResultTest, TheRewardCameraIsOnOnlyWhileTheResultIsInView) {
  Clear(0);
  EXPECT_TRUE(rig->camera->enabled());
  panel().Hide(true);
  EXPECT_FALSE(rig->camera->enabled());
  panel().fnNotifyHidePanel();  // back from the collection panel
  EXPECT_TRUE(rig->camera->enabled());
}

TEST_F(PanelResultTest, NextStageCostsOneGemOrGoesOnFreeWithoutGems) {
  struct Case {
    int gemsBefore;  // at the result
    int gemsAfter;
  } cases[] = {{1, 0}, {5, 4}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gemsBefore);
    Clear(3);
    rig->user().GemCount = c.gemsBefore;
    flowtest::SoundCounter sounds;
    flowtest::Tap(panel().BtnNext);
    EXPECT_EQ(sounds.Clicks(), 1);
    EXPECT_EQ(rig->user().GemCount, c.gemsAfter);
    EXPECT_EQ(rig->user().NowStage, 4);
    EXPECT_EQ(rig->phase(), SceneMain::eStage::game);
    EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), c.gemsAfter);  // saved by the move on
  }
}

TEST_F(PanelResultTest, HomeMovesOnAndShowsTheTitle) {
  Clear(6);
  const int gems = rig->user().GemCount;
  flowtest::Tap(panel().BtnHome);
  EXPECT_EQ(rig->phase(), SceneMain::eStage::title);
  EXPECT_EQ(rig->user().NowStage, 7);
  EXPECT_EQ(rig->user().GemCount, gems);
  EXPECT_EQ(rig->user().HighScore, 6 * 100 + 30);  // the best score takes the running total
  flowtest::Run(*sc, 0.5f);
  EXPECT_FALSE(Shown());
}

TEST_F(PanelResultTest, AWatchedVideoPaysFiveGemsPerStar) {
  struct Case {
    int contacts;
    bool watched;
    int extra;
  } cases[] = {{1, true, 10}, {0, true, 15}, {1, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    Clear(0, c.contacts);
    const int gems = rig->user().GemCount;
    panel().RewardedVideoFinished(c.watched);
    EXPECT_EQ(rig->user().GemCount, gems + c.extra);
    EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", -1), gems + c.extra);
  }
}


// A count that passes the stored best is a new best: the best line lights up once (with its
// sound) and from then on shows what the count has reached, so it ends on the new best; a count
// that only reaches the best, or stays under it, changes nothing there. The stored best itself
// moves only with the move to the next stage.
TEST_F(PanelResultTest, ACountPastTheBestLightsTheBestLineAndTheStoredBestMovesOnlyWithTheNextStage) {
  struct Case {
    const char* what;
    int best;  // stage index 4, three stars and a running 1000 count to 1430
    bool newBest;
    const char* bestShownAtEnd;
    int storedAfterNext;
  } cases[] = {
      {"beaten", 777, true, "1430", 1430},
      {"first clear", 0, true, "1430", 1430},
      {"equalled", 1430, false, "1430", 1430},
      {"not reached", 5000, false, "5000", 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Title(4);
    rig->user().MyScore = 1000;
    rig->user().HighScore = c.best;
    flowtest::SoundCounter sounds;
    panel().SetBeforeShow(3);
    EXPECT_FALSE(panel().NewBestMark->activeSelf());
    EXPECT_TRUE(panel().BestCaption->activeSelf());
    bool lit = false, bestFollowed = true, counting = false;
    for (int i = 0; i < 60 * 3; ++i) {
      sc->Frame(kStep);
      const int shown = std::stoi(Score());
      // The count starts on the frame after the card is fully open; until then the best line
      // stays as it was.
      const bool counted = counting;
      counting = counting || panel().enabled();
      if (counted && shown > c.best) {
        // The frame the count passes the best is the frame the line lights up.
        EXPECT_TRUE(panel().NewBestMark->activeSelf()) << shown;
        bestFollowed = bestFollowed && panel().BestScoreNum->text() == Score();
      } else {
        EXPECT_FALSE(panel().NewBestMark->activeSelf()) << shown;
        EXPECT_EQ(panel().BestScoreNum->text(), std::to_string(c.best));
      }
      lit = lit || panel().NewBestMark->activeSelf();
      EXPECT_EQ(rig->user().HighScore, c.best) << "stored only when the player moves on";
    }
    EXPECT_EQ(Score(), "1430");
    EXPECT_EQ(lit, c.newBest);
    EXPECT_TRUE(bestFollowed) << "the best line shows the new best as the count reaches it";
    EXPECT_EQ(panel().BestCaption->activeSelf(), !c.newBest);
    EXPECT_EQ(panel().BestScoreNum->text(), c.bestShownAtEnd);
    EXPECT_EQ(sounds.Count(eSound::item_buy), c.newBest ? 1 : 0) << "one sound for the moment";
    flowtest::Tap(panel().BtnNext);
    EXPECT_EQ(rig->user().HighScore, c.storedAfterNext);
    // The next result starts with the line as it was.
    rig->user().HighScore = 1 << 30;
    panel().SetBeforeShow(3);
    EXPECT_FALSE(panel().NewBestMark->activeSelf());
    EXPECT_TRUE(panel().BestCaption->activeSelf());
  }
}

}  // namespace
