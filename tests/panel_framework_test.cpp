// The panel framework: the grow and shrink curves, showing and hiding at once or animated, a
// hide in the middle of a grow, the time scale, panels without a tween, and the message pop-up
// with its back-key handling. Fixed steps of 1/60 s of game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/LangManager.h"
#include "core/SoundManager.h"
#include "core_test_support.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "flow_test_support.h"
#include "gameplay_test_support.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Widget.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelInterface.h"
#include "ui/Popup.h"

using flowtest::kStep;

namespace {

// ---- curves ----

TEST(GrowShrinkCurves, DefaultGrowCurvePassesItsKeysAndClampsOutside) {
  // The keys sit at t = 0, 0.2861, 0.5302, 0.7786 and 1. The cases read the curve at each key,
  // past both ends, where the end values hold, and at two points inside the first segment, which
  // pin the cubic easing between keys.
  const EaseCurve grow = GrowShrinkTween::DefaultGrowCurve();
  struct Case {
    float t, value;
  } cases[] = {
      {0, 0},       {0.2861f, 1.5205f}, {0.5302f, 0.8147f}, {0.7786f, 1.0824f}, {1, 1},
      {-3, 0},      {1.5f, 1},          {100, 1},
      // Half-way between the first two keys with flat tangents: the mean of their values.
      {0.14305f, 0.76025f},
      // A quarter of the way: 3/16 - 2/64 = 0.15625 of the rise.
      {0.071525f, 1.5205f * 0.15625f},
  };
  for (const auto& c : cases) EXPECT_NEAR(grow.Evaluate(c.t), c.value, 1e-4f) << "t = " << c.t;
}

TEST(GrowShrinkCurves, GrowPeaksAtAboutOnePointFiveTwoAtTheSecondKey) {
  const EaseCurve grow = GrowShrinkTween::DefaultGrowCurve();
  float best = -1, bestT = -1;
  // Steps of 0.0001 put a sample on the peak itself: i = 2861 gives t = 0.2861. The strict
  // comparison below keeps the first time the highest value is reached.
  for (int i = 0; i <= 10000; ++i) {
    const float t = static_cast<float>(i) / 10000.0f;
    const float v = grow.Evaluate(t);
    if (v > best) {
      best = v;
      bestT = t;
    }
  }
  EXPECT_NEAR(best, 1.5205f, 1e-4f);
  EXPECT_NEAR(bestT, 0.2861f, 1e-3f);
  // Between two keys the value never leaves their range (flat tangents).
  for (int i = 0; i <= 1000; ++i) {
    // This maps i onto the stretch from the third key to the fourth, where the curve climbs from
    // 0.8147 to 1.0824. An easing that overshot its keys would leave that range and fail here.
    const float t = 0.5302f + (0.7786f - 0.5302f) * static_cast<float>(i) / 1000.0f;
    EXPECT_GE(grow.Evaluate(t), 0.8147f - 1e-5f);
    EXPECT_LE(grow.Evaluate(t), 1.0824f + 1e-5f);
  }
}

TEST(GrowShrinkCurves, ShrinkIsAStraightLineDownToZero) {
  const EaseCurve shrink = GrowShrinkTween::DefaultShrinkCurve();
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(shrink.Evaluate(t), 1 - t, 1e-5f) << t;
  EXPECT_FLOAT_EQ(shrink.Evaluate(2), 0);
  EXPECT_FLOAT_EQ(shrink.Evaluate(-1), 1);
}

// With Loop at both ends, 1.25 wraps to 0.25 and reads 2.5, while -0.25 wraps to 0.75 and reads
// 7.5. FixEaseFunction changes the curve it is given, after which the same times read the end
// keys, 10 and 0.
TEST(GrowShrinkCurves, FixingACurveMakesALoopingCurveClamp) {
  EaseCurve line = EaseCurve::Linear(0, 0, 1, 10);
  line.preWrapMode = line.postWrapMode = EaseCurve::WrapMode::Loop;
  EXPECT_NEAR(line.Evaluate(1.25f), 2.5f, 1e-4f);
  EXPECT_NEAR(line.Evaluate(-0.25f), 7.5f, 1e-4f);
  GrowShrinkTween::FixEaseFunction(line);
  EXPECT_FLOAT_EQ(line.Evaluate(1.25f), 10);
  EXPECT_FLOAT_EQ(line.Evaluate(-0.25f), 0);
  EXPECT_FLOAT_EQ(EaseCurve().Evaluate(0.5f), 0);  // no keys
}

// A smaller swing keeps the default's shape and times: up from nothing to the peak at the same
// moment, back under full size, a smaller swing over it, settled at 1; a peak at or above the
// default's is the default.
TEST(GrowShrinkCurves, AGrowWithASmallerPeakSwingsTheSameWayAtTheSameTimes) {
  for (const float peak : {1.0f, 1.08f, 1.15f, 1.4f, 1.5205f, 2.0f}) {
    SCOPED_TRACE(peak);
    const EaseCurve grow = GrowShrinkTween::GrowCurveWithPeak(peak);
    // A requested peak above the default's is capped, so 2.0 is expected to give the same 1.5205
    // as the default curve.
    const float top = std::min(peak, 1.5205f);
    // The dip starts at 2, above whatever the curve reaches after its peak, so the first sample in
    // the window replaces it.
    float best = -1, bestT = -1, dip = 2;
    for (int i = 0; i <= 2000; ++i) {
      const float t = static_cast<float>(i) / 2000.0f;
      const float v = grow.Evaluate(t);
      if (v > best) {
        best = v;
        bestT = t;
      }
      // The window opens after the peak because the rise from 0 would otherwise count as the
      // lowest value. It closes at 0.7, well past the low key at 0.5302 and before the second
      // swing tops out.
      if (t > 0.2861f && t < 0.7f) dip = std::min(dip, v);
    }
    EXPECT_NEAR(best, top, 1e-4f);
    EXPECT_FLOAT_EQ(grow.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(grow.Evaluate(1), 1);
    // A peak of exactly 1 needs its own branch: the ratio below divides by top - 1, which would be
    // zero, and a curve resting at 1 has no single moment of peak. For a peak of 1.08 the ratio is
    // 0.1853 / 0.5205 = 0.356, so the dip is expected near 1 - 0.08 * 0.356 = 0.9715.
    if (peak > 1) {
      EXPECT_NEAR(bestT, 0.2861f, 1e-3f);
      EXPECT_LT(dip, 1.0f) << "falls back under full size";
      EXPECT_GT(grow.Evaluate(0.7786f), 1.0f) << "and swings over it again";
      // The swings shrink together: the dip is as far under 1 as the default's, scaled alike.
      EXPECT_NEAR((1 - dip) / (top - 1), (1 - 0.8147f) / 0.5205f, 1e-3f);
    } else {
      EXPECT_NEAR(dip, 1.0f, 1e-4f) << "no swing at all";
    }
  }
}

// The fit: the largest swing at which the target, grown about its position, stays in the area;
// a target already at an edge, or past it, gets no swing.
TEST(GrowShrinkFit, TheGrowReachesTheNearestEdgeOfTheAreaAndNoFurther) {
  // The expected peak is the distance from the centre to the nearest edge divided by half the size
  // on that axis, held between 1 and 1.5205. The first card has 344 to either side and a half
  // width of 300, giving about 1.147, while its top would allow 520 / 200 = 2.6. The last has 344
  // / 400 = 0.86, which is raised to 1, so it still ends at full size.
  struct Case {
    const char* what;
    eng::Vec2 at, size;
    float peak;
  } cases[] = {
      {"the sides come first", {360, 640}, {600, 400}, (704 - 360) / 300.0f},
      {"the top comes first", {360, 400}, {200, 500}, (400 - 120) / 250.0f},
      {"small: the default swing", {360, 640}, {100, 100}, 1.5205f},
      {"past an edge already", {360, 640}, {800, 100}, 1.0f},
  };
  const ScreenBox area{16, 120, 704, 1192};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    coretest::FoundationEnv env;
    eng::Scene scene;
    GrowShrinkTween* tween = nullptr;
    {
      eng::Scene::BuildScope build(scene);
      eng::GameObject* o = scene.CreateObject("Card");
      o->transform.localPosition = {c.at.x, c.at.y, 0};
      auto* card = o->AddComponent<kit::Group>();
      card->size = c.size;
      tween = o->AddComponent<GrowShrinkTween>();
    }
    // The fit is read back through GrowEaseCurve, the curve this call leaves on the tween, so the
    // card needs no frames or showing.
    tween->FitGrowInside(area);
    float best = 0;
    for (int i = 0; i <= 2000; ++i) best = std::max(best, tween->GrowEaseCurve.Evaluate(static_cast<float>(i) / 2000));
    EXPECT_NEAR(best, c.peak, 1e-3f);
  }
}

// ---- panels ----

class CountingPanel : public PanelInterface {
 public:
  // Both ways of showing end in ShowNormal, at once or when the grow finishes, so this count tells
  // whether and how often a showing was completed. The override still calls the base so that the
  // panel behaves as usual.
  int shownNormal = 0;
  void ShowNormal() override {
    ++shownNormal;
    PanelInterface::ShowNormal();
  }
};

class PanelFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }

  // A hidden panel at scale (2, 2, 1) with (or without) a tween on its own object.
  CountingPanel* MakePanel(bool tween = true, bool startHidden = true) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Panel");
    o->transform.localScale = {2, 2, 1};
    // The bool parameter hides the member of the same name, so the member must be written with
    // this->. Without a tween the member stays null.
    if (tween) this->tween = o->AddComponent<GrowShrinkTween>();
    panel = o->AddComponent<CountingPanel>();
    if (startHidden) o->SetActive(false);
    return panel;
  }
  eng::Vec3 Scale() const { return panel->transform().localScale; }
  bool Active() const { return panel->gameObject().activeSelf(); }
  // Frames until the panel's object is inactive (at most `limit`); the number run, or -1.
  int FramesUntilHidden(int limit = 120) {
    // Counting starts at 1 and a frame runs before the check, so the result is the frame in which
    // the panel went inactive. A panel that was already hidden would also give 1, so call this
    // while it is still active.
    for (int i = 1; i <= limit; ++i) {
      scene.Frame(kStep);
      if (!Active()) return i;
    }
    return -1;
  }

  // Members are destroyed in reverse order, so the scene goes before the environment it was built
  // in. The two pointers below refer to components inside the scene and own nothing.
  coretest::FoundationEnv env;
  eng::Scene scene;
  GrowShrinkTween* tween = nullptr;
  CountingPanel* panel = nullptr;
};

TEST_F(PanelFrameworkTest, TweenedShowGrowsFromNothingAndEndsInShowNormalOnce) {
  MakePanel();
  panel->Show(true);
  EXPECT_TRUE(Active());
  EXPECT_FLOAT_EQ(Scale().x, 0);
  EXPECT_FLOAT_EQ(Scale().y, 0);
  EXPECT_EQ(tween->Operation, GrowShrinkTween::eOperationState::grow);
  float peak = 0;
  // The loop stops one frame short of the 30 that make up the grow, to show that ShowNormal has
  // not run early. Each frame moves the curve by 1/30, so the sample nearest the peak is frame 9
  // at t = 0.3 rather than 0.2861, hence the wide tolerance on the peak.
  for (int i = 0; i < 29; ++i) {
    scene.Frame(kStep);
    peak = std::max(peak, Scale().x);
  }
  EXPECT_EQ(panel->shownNormal, 0);
  EXPECT_NEAR(peak, 2 * 1.5205f, 0.05f);  // the overshoot, on the recorded scale
  scene.Frame(kStep);  // 0.5 s
  EXPECT_EQ(panel->shownNormal, 1);
  EXPECT_FLOAT_EQ(Scale().x, 2);
  EXPECT_FLOAT_EQ(Scale().y, 2);
  EXPECT_FLOAT_EQ(Scale().z, 1);
  EXPECT_EQ(tween->Operation, GrowShrinkTween::eOperationState::none);
  EXPECT_FALSE(tween->enabled());
  // Another half second of frames shows that a finished grow does not report its end again.
  flowtest::Frames(scene, 30);
  EXPECT_EQ(panel->shownNormal, 1);
}

TEST_F(PanelFrameworkTest, ImmediateShowAndHideSkipTheAnimation) {
  MakePanel();
  panel->Show(false);
  EXPECT_TRUE(Active());
  EXPECT_EQ(panel->shownNormal, 1);
  EXPECT_FLOAT_EQ(Scale().x, 2);
  EXPECT_FALSE(tween->enabled());
  // An immediate hide leaves the scale at 2, whereas a tweened hide ends with the object inactive
  // at scale 0.
  panel->Hide(false);
  EXPECT_FALSE(Active());
  EXPECT_FLOAT_EQ(Scale().x, 2);
}

TEST_F(PanelFrameworkTest, ShowOnAShownPanelAndHideOnAHiddenOneChangeNothing) {
  MakePanel();
  panel->Hide(true);
  EXPECT_FALSE(Active());
  EXPECT_EQ(tween->Operation, GrowShrinkTween::eOperationState::none);
  panel->Show(false);
  // An animated show of a panel already on screen must not restart the grow: the scale would drop
  // to 0 and ShowNormal would be counted a second time.
  panel->Show(true);
  panel->Show(false);
  EXPECT_EQ(panel->shownNormal, 1);
  EXPECT_FALSE(tween->enabled());
  EXPECT_FLOAT_EQ(Scale().x, 2);
}

TEST_F(PanelFrameworkTest, TweenedHideShrinksLinearlyAndDeactivatesAtTheEnd) {
  MakePanel();
  panel->Show(false);
  panel->Hide(true);
  EXPECT_TRUE(Active());
  EXPECT_FLOAT_EQ(Scale().x, 2);  // untouched until the next frame
  flowtest::Frames(scene, 15);    // 0.25 s: half-way
  EXPECT_NEAR(Scale().x, 1.0f, 1e-3f);
  EXPECT_TRUE(Active());
  EXPECT_EQ(FramesUntilHidden(), 15);
  EXPECT_FLOAT_EQ(Scale().x, 0);
}

// The shrink starts from the recorded scale of 2, not from the size the grow had reached. Its
// first frame gives 2 * (1 - 2/60), about 1.933, and 29 more frames complete the usual 30. The
// interrupted grow must not reach ShowNormal, even long afterwards.
TEST_F(PanelFrameworkTest, HideDuringAGrowShrinksFromFullScaleAndTheGrowNeverEnds) {
  MakePanel();
  panel->Show(true);
  flowtest::Frames(scene, 12);  // 0.2 s into the grow
  panel->Hide(true);
  scene.Frame(kStep);
  EXPECT_NEAR(Scale().x, 2 * (1 - 2 * kStep), 1e-3f);
  EXPECT_EQ(FramesUntilHidden(), 29);
  EXPECT_EQ(panel->shownNormal, 0);
  flowtest::Frames(scene, 60);
  EXPECT_EQ(panel->shownNormal, 0);
}

// A show requested during the shrink is dropped, neither reversing it nor waiting for its end.
// Code that wants the panel back has to ask again once it is hidden. The single count comes from
// the first, immediate show.
TEST_F(PanelFrameworkTest, ShowDuringAShrinkDoesNothingAndThePanelEndsHidden) {
  MakePanel();
  panel->Show(false);
  panel->Hide(true);
  flowtest::Frames(scene, 6);
  panel->Show(true);
  EXPECT_EQ(tween->Operation, GrowShrinkTween::eOperationState::shrink);
  EXPECT_GT(FramesUntilHidden(), 0);
  EXPECT_EQ(panel->shownNormal, 1);
}

TEST_F(PanelFrameworkTest, TimeScaleSetsTheLengthOfBothAnimations) {
  struct Case {
    float timeScale;
    // An animation lasts 1 / TimeScale seconds, so at 60 frames a second a scale of 2 takes 30
    // frames, 4 takes 15 and 1 takes 60.
    int frames;
  } cases[] = {{2, 30}, {4, 15}, {1, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    eng::Time::Reset();
    eng::Scene s;
    CountingPanel* p = nullptr;
    GrowShrinkTween* tw = nullptr;
    {
      eng::Scene::BuildScope build(s);
      eng::GameObject* o = s.CreateObject("Panel");
      tw = o->AddComponent<GrowShrinkTween>();
      tw->TimeScale = c.timeScale;
      p = o->AddComponent<CountingPanel>();
      o->SetActive(false);
    }
    p->Show(true);
    int grown = 0;
    // The limit of 200 frames turns an animation that never ends into a failed count instead of an
    // endless loop.
    while (p->shownNormal == 0 && grown < 200) {
      s.Frame(kStep);
      ++grown;
    }
    EXPECT_EQ(grown, c.frames);
    p->Hide(true);
    int shrunk = 0;
    while (p->gameObject().activeSelf() && shrunk < 200) {
      s.Frame(kStep);
      ++shrunk;
    }
    EXPECT_EQ(shrunk, c.frames);
  }
}

// With no tween to find, TweenObj stays null and the request to animate is ignored: the show
// completes and the hide deactivates within the call, with no frame run.
TEST_F(PanelFrameworkTest, APanelWithoutATweenAlwaysActsAtOnce) {
  MakePanel(false);
  EXPECT_EQ(panel->TweenObj, nullptr);
  panel->Show(true);
  EXPECT_TRUE(Active());
  EXPECT_EQ(panel->shownNormal, 1);
  EXPECT_FLOAT_EQ(Scale().x, 2);
  panel->Hide(true);
  EXPECT_FALSE(Active());
}

TEST_F(PanelFrameworkTest, TheTweenIsFoundBelowThePanelAndAnimatesItsTarget) {
  eng::GameObject* window = nullptr;
  {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Panel");
    window = scene.CreateObject("Window", o);
    window->transform.localScale = {3, 3, 1};
    tween = window->AddComponent<GrowShrinkTween>();
    panel = o->AddComponent<CountingPanel>();
    o->SetActive(false);  // never active before its first showing
  }
  panel->Show(true);
  EXPECT_EQ(panel->TweenObj, tween);
  // The test never sets Target; it ends up as the transform of the object that carries the tween.
  // So the window grows to its own scale of 3 while the panel around it stays at 1.
  EXPECT_EQ(tween->Target, &window->transform);
  EXPECT_FLOAT_EQ(window->transform.localScale.x, 0);
  flowtest::Frames(scene, 30);
  EXPECT_FLOAT_EQ(window->transform.localScale.x, 3);
  EXPECT_FLOAT_EQ(Scale().x, 1);
  EXPECT_EQ(panel->shownNormal, 1);
}

// ---- the message pop-up ----

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Time::Reset();
    eng::Input::Reset();
    // This flag is static and outlives a test, and a failed stage switches it off while its panel
    // waits, so it is set here rather than assumed.
    ProgramDefine::InputEnable = true;
    {
      eng::Scene::BuildScope build(scene);
      eng::GameObject* lm = scene.CreateObject("LangManager");
      lang = lm->AddComponent<LangManager>();
      eng::GameObject* base = scene.CreateObject("Base");
      eng::GameObject* o = scene.CreateObject("Popup");
      o->AddComponent<GrowShrinkTween>();
      popup = o->AddComponent<Popup>();
      popup->Msg = scene.CreateObject("Msg", o)->AddComponent<kit::Label>();
      popup->BtnClose = scene.CreateObject("Close", o)->AddComponent<kit::Button>();
      o->SetActive(false);
      baseObj = base;
    }
    LangManager::Manager = lang;
    // Each string is its own index with an s in front, so the text a label shows reveals which
    // entry was looked up.
    for (int i = 0; i < static_cast<int>(eStringIndex::Max); ++i) lang->stringList.push_back("s" + std::to_string(i));
    sound = std::make_unique<gametest::SoundRig>(scene);
    // The base object stands for whatever held the back key before the pop-up, so the tests can
    // see the key handed back to it.
    BackKeyScript::GetManager()->SetBack(baseObj, true);
  }
  // TearDown runs before the fixture's members are destroyed, so the language manager is reset
  // while the scene that owns its component still exists.
  void TearDown() override { LangManager::ResetForTests(); }
  bool Shown() const { return popup->gameObject().activeSelf(); }

  coretest::FoundationEnv env;
  eng::Scene scene;
  LangManager* lang = nullptr;
  Popup* popup = nullptr;
  eng::GameObject* baseObj = nullptr;
  // Declared after the scene it is built on, so it is destroyed first.
  std::unique_ptr<gametest::SoundRig> sound;
};

TEST_F(PopupTest, EachKindShowsItsStringAndOtherValuesAnEmptyLine) {
  struct Case {
    Popup::eStrType kind;
    std::string text;
  } cases[] = {
      {Popup::eStrType::NoCoin, "s32"},
      {Popup::eStrType::NoGem, "s33"},
      {Popup::eStrType::BuySucess, "s34"},
      {static_cast<Popup::eStrType>(3), ""},
      {static_cast<Popup::eStrType>(-1), ""},
  };
  for (const auto& c : cases) {
    // The old text makes sure that a kind outside the three known ones really writes an empty line
    // instead of leaving the last message standing.
    popup->Msg->SetText("old");
    popup->ShowPopup(c.kind);
    EXPECT_EQ(popup->Msg->text(), c.text) << static_cast<int>(c.kind);
    EXPECT_TRUE(Shown());
    popup->Hide(false);
  }
}

TEST_F(PopupTest, ThePopupTakesTheBackKeyWhileShownAndClosesWithIt) {
  popup->ShowPopup(Popup::eStrType::NoGem);
  BackKeyScript* back = BackKeyScript::GetManager();
  EXPECT_EQ(back->nowBackObject, &popup->gameObject());
  flowtest::Run(scene, 0.5f);
  // Opening the pop-up must be silent; otherwise the click expected after the back key could be
  // left over from the opening.
  const int clicks = sound->click()->isPlaying() ? 1 : 0;
  EXPECT_EQ(clicks, 0);
  flowtest::BackKey(scene);
  EXPECT_TRUE(sound->click()->isPlaying());
  // The back key returns to the base object as soon as the hide begins, while the pop-up is still
  // shrinking on screen, so a second press would not go to the closing pop-up.
  EXPECT_EQ(back->nowBackObject, baseObj);
  EXPECT_TRUE(Shown());  // shrinking
  flowtest::Run(scene, 0.5f);
  EXPECT_FALSE(Shown());
}

TEST_F(PopupTest, TheCloseButtonClicksAndShrinksThePopupAway) {
  popup->ShowPopup(Popup::eStrType::NoCoin);
  flowtest::Run(scene, 0.5f);
  flowtest::Tap(popup->BtnClose);
  EXPECT_TRUE(sound->click()->isPlaying());
  EXPECT_EQ(BackKeyScript::GetManager()->nowBackObject, baseObj);
  // Checked before another frame runs: the tap itself starts the shrink, and the object goes
  // inactive half a second later.
  EXPECT_EQ(popup->TweenObj->Operation, GrowShrinkTween::eOperationState::shrink);
  flowtest::Run(scene, 0.5f);
  EXPECT_FALSE(Shown());
}

}  // namespace
