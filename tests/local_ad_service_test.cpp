// The desktop's local ad service: loading, the interstitial and rewarded cards with their close
// rules, the banner strip, the modes that show the no-fill, failure and skip paths, and the service
// under the advertising manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/BackKeyScript.h"
#include "core/IEscHandler.h"
#include "engine/Draw.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/UIInput.h"
#include "services/AdsMgr.h"
#include "services/LocalAdService.h"
#include "services_test_support.h"

namespace {

using svctest::Frames;
using svctest::RunFor;

class LocalAdServiceTest : public ::testing::Test {
 protected:
  LocalAdServiceTest() {
    scene.CreateObject("ui input")->AddComponent<kit::UIInput>();
    ads = LocalAdService::Ensure(scene);
  }

  svctest::ServicesEnv env;
  eng::Scene scene;
  svctest::ShippedTexts texts;  // after the scene: the language manager lives on it
  // Not owned here: the object belongs to the scene. After DestroyImmediate this pointer dangles,
  // so the tests that destroy the service do not touch it again.
  LocalAdService* ads = nullptr;
  // Results in order of arrival. It is not cleared within a test, so comparing it with a
  // one-element vector also proves that the callback ran exactly once.
  std::vector<ShowResult> results;

  void Wait(double seconds) { RunFor(scene, seconds); }
  // Video placements and the banner are initialised separately, so a test that needs both has to
  // make both calls.
  void InitAll() {
    ads->Initialize("1234567", false);
    ads->InitializeBanner("1234567", false);
  }
  // Asks for the placement's content and shows it with a recording callback; false when there was
  // no showable content.
  bool Show(const std::string& id) {
    // The local handle goes away when this function returns, while the result comes frames later,
    // so a pending callback must not depend on the caller keeping the content.
    auto content = ads->GetPlacementContent(id);
    ShowAdPlacementContent* ad = content ? content->AsShowAd() : nullptr;
    if (!ad) return false;
    ad->Show([this](ShowResult r) { results.push_back(r); });
    // True says only that there was content to show. In the fail and skip modes it is returned
    // although no card opens.
    return true;
  }
  bool Tap(const char* name) { return kit::UIInput::Tap(scene, name); }
};

TEST_F(LocalAdServiceTest, PlacementsBecomeReadyAfterTheLoad) {
  for (const char* id : {"video", "rewardedVideo", "banner"}) EXPECT_FALSE(ads->IsReady(id)) << id;
  InitAll();
  // At 60 frames a second, 80 frames are 1.33 s, short of the 1.5 s load; the 12 frames further
  // down bring it to 92, or 1.53 s.
  Frames(scene, 80);  // 1.33 s
  for (const char* id : {"video", "rewardedVideo", "banner"}) EXPECT_FALSE(ads->IsReady(id)) << id;
  Frames(scene, 12);  // past 1.5 s
  for (const char* id : {"video", "rewardedVideo", "banner"}) EXPECT_TRUE(ads->IsReady(id)) << id;
  EXPECT_FALSE(ads->IsReady("nosuchplacement"));
  EXPECT_FALSE(ads->IsReady(""));
}

TEST_F(LocalAdServiceTest, LoadRunsOnRealTime) {
  // With scaled time stopped, a load that counted scaled seconds would never finish, so the
  // placement can only become ready on real time.
  eng::Time::timeScale = 0;
  InitAll();
  Wait(1.6);
  EXPECT_TRUE(ads->IsReady("video"));
}

TEST_F(LocalAdServiceTest, NothingLoadsWithoutAGameIdOrBeforeItsInitialisation) {
  ads->Initialize("", false);
  ads->InitializeBanner("", false);
  // Twice the normal load time, so a load that was merely slow would still show up as a failure
  // here.
  Wait(3);
  for (const char* id : {"video", "rewardedVideo", "banner"}) EXPECT_FALSE(ads->IsReady(id)) << id;
  // The refused call with the empty id does not block a later one with a real id.
  ads->InitializeBanner("1234567", false);
  Wait(2);
  EXPECT_TRUE(ads->IsReady("banner"));
  EXPECT_FALSE(ads->IsReady("video")) << "the banner's initialisation is its own";
}

TEST_F(LocalAdServiceTest, InterstitialClosesOnlyAfterThreeSeconds) {
  InitAll();
  Wait(1.6);
  // Saved instead of assuming 1, because closing the card has to restore whatever scale was in
  // force before it opened.
  const float scaleBefore = eng::Time::timeScale;
  ASSERT_TRUE(Show("video"));
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Interstitial);
  EXPECT_EQ(eng::Time::timeScale, 0.0f) << "the game stands still under the ad";
  EXPECT_FALSE(ads->IsReady("video")) << "one ad at a time";
  EXPECT_FALSE(ads->IsReady("rewardedVideo"));
  EXPECT_FALSE(ads->closeButton()->isEnabled);
  EXPECT_EQ(ads->interstitialCloseLabel()->text(), "Close in 3");

  // 1.8 s of the 3 s remain here, and the label rounds up to whole seconds, hence 2.
  Wait(1.2);
  EXPECT_EQ(ads->interstitialCloseLabel()->text(), "Close in 2");
  Tap("ad.close");
  Frames(scene, 1);
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Interstitial) << "not closable yet";

  // Together with the 1.2 s and the single frame before it, this comes to about 3.1 s on the card.
  Wait(1.9);  // past 3 s
  EXPECT_TRUE(ads->closeButton()->isEnabled);
  EXPECT_EQ(ads->interstitialCloseLabel()->text(), "Close");
  ASSERT_TRUE(Tap("ad.close"));
  EXPECT_EQ(ads->showing(), LocalAdService::Card::None);
  EXPECT_TRUE(results.empty()) << "the result never comes from inside the close";
  EXPECT_EQ(eng::Time::timeScale, scaleBefore);
  // The callback is held back until this frame. By then the card is gone and the time scale
  // restored, so the receiver finds the game running again.
  Frames(scene, 1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});

  // The placement loads again before the next ad.
  EXPECT_FALSE(ads->IsReady("video"));
  Wait(1.6);
  EXPECT_TRUE(ads->IsReady("video"));
}

// The texts on the card up now (and on the banner when it shows).
std::vector<std::string> TextsShown(LocalAdService& ads) {
  std::vector<kit::Label*> labels;
  ads.gameObject().GetComponentsInChildren(labels);
  std::vector<std::string> out;
  for (const kit::Label* l : labels)
    if (!l->text().empty()) out.push_back(l->text());
  return out;
}

bool Shows(const std::vector<std::string>& texts, eStringIndex id) {
  std::string want(LangManager::GetString(id));
  for (size_t at = want.find("\\n"); at != std::string::npos; at = want.find("\\n", at)) want.replace(at, 2, "\n");
  return std::find(texts.begin(), texts.end(), want) != texts.end();
}

// Each card that opens shows the next of the game's own promotions, with its pictures and texts,
// whichever card it is; the card's timings stay as they were.
TEST_F(LocalAdServiceTest, CardsShowTheHousePromotionsInTurn) {
  using P = LocalAdService::Promotion;
  const struct {
    const char* placement;
    P promotion;
    eStringIndex title;
    const char* art;
  } kTurns[] = {{"video", P::Album, eStringIndex::PromoAlbumTitle, "ad.interstitial.album"},
                {"rewardedVideo", P::Avatars, eStringIndex::PromoAvatarTitle, "ad.rewarded.avatars"},
                {"video", P::Store, eStringIndex::PromoStoreTitle, "ad.interstitial.store"},
                {"rewardedVideo", P::Album, eStringIndex::PromoAlbumTitle, "ad.rewarded.album"}};
  InitAll();
  for (const auto& turn : kTurns) {
    SCOPED_TRACE(turn.art);
    Wait(1.6);
    ASSERT_TRUE(Show(turn.placement));
    EXPECT_EQ(ads->cardPromotion(), turn.promotion);
    EXPECT_TRUE(Shows(TextsShown(*ads), turn.title));
    // Its pictures are on, the other promotions' off, and every picture is in the book.
    std::vector<kit::Sprite*> sprites;
    ads->gameObject().GetComponentsInChildren(sprites);
    int pictures = 0;
    for (const kit::Sprite* sp : sprites) {
      const std::string& n = sp->gameObject().name;
      if (n.find(".pic") == std::string::npos && n.find(".item") == std::string::npos) continue;
      ++pictures;
      EXPECT_EQ(n.rfind(turn.art, 0), 0u) << n << " shows on another promotion's card";
      EXPECT_FALSE(sp->pictureName().empty()) << n;
    }
    EXPECT_GE(pictures, 4);
    for (const std::string& t : TextsShown(*ads)) {
      std::string lower = t;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(lower.find("test"), std::string::npos) << t;
    }
    Wait(5.1);
    ASSERT_TRUE(Tap("ad.close"));
    Frames(scene, 1);
  }
  EXPECT_EQ(results, std::vector<ShowResult>(4, ShowResult::Finished));
}

// The banner moves on to the next promotion every few seconds while it is up, one at a time.
TEST_F(LocalAdServiceTest, BannerRotatesThroughThePromotions) {
  using P = LocalAdService::Promotion;
  InitAll();
  Wait(1.6);
  ads->ShowBanner("banner");
  ASSERT_TRUE(ads->bannerVisible());
  const auto shown = [&] {
    std::vector<std::string> names;
    for (const char* n : {"ad.banner.album", "ad.banner.avatars", "ad.banner.store"})
      for (eng::GameObject* c : ads->bannerObject()->children())
        if (c->name == n && c->activeSelf()) names.push_back(n);
    return names;
  };
  EXPECT_EQ(ads->bannerPromotion(), P::Album);
  EXPECT_EQ(shown(), std::vector<std::string>{"ad.banner.album"});
  const P next[] = {P::Avatars, P::Store, P::Album};
  for (P p : next) {
    Wait(ads->bannerRotateSeconds * 0.9);
    EXPECT_NE(ads->bannerPromotion(), p) << "not yet";
    Wait(ads->bannerRotateSeconds * 0.1 + 0.05);
    EXPECT_EQ(ads->bannerPromotion(), p);
    EXPECT_EQ(shown().size(), 1u);
  }
  EXPECT_TRUE(Shows(TextsShown(*ads), eStringIndex::PromoAlbumBanner));
}

// A change of language rewrites the card up now on the next frame: nothing stays in English.
TEST_F(LocalAdServiceTest, CardsFollowALanguageChange) {
  InitAll();
  Wait(1.6);
  ads->ShowBanner("banner");
  ASSERT_TRUE(Show("rewardedVideo"));
  LangManager::Manager->ChangeNationCode(eNATIONCODE::RU);
  Frames(scene, 1);
  const std::vector<std::string> shown = TextsShown(*ads);
  EXPECT_TRUE(Shows(shown, eStringIndex::AdRewardedTitle));
  EXPECT_TRUE(Shows(shown, eStringIndex::AdSkip));
  for (const std::string& t : shown) EXPECT_TRUE(svctest::ReadsAsRussian(t)) << t;
  Tap("ad.close");
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  EXPECT_EQ(ads->interstitialCloseLabel()->text(), "Закрыть через 3");
  for (const std::string& t : TextsShown(*ads)) EXPECT_TRUE(svctest::ReadsAsRussian(t)) << t;
  LangManager::Manager->ChangeNationCode(eNATIONCODE::EN);
}

struct RewardedCase {
  // Becomes the test name's suffix, which gtest requires to be unique and made of letters, digits
  // or underscores.
  const char* name;
  double watch;  // seconds before closing
  ShowResult result;
  // What the button reads at the moment of closing; it changes once the ad has been watched
  // through.
  const char* caption;
};

class LocalAdRewarded : public LocalAdServiceTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(LocalAdRewarded, ResultDependsOnWatchingToTheEnd) {
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("rewardedVideo"));
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Rewarded);
  EXPECT_FLOAT_EQ(ads->progressBar()->value(), 0);
  Wait(GetParam().watch);
  // The bar fills over 5 s and then stays full: 2.5 s gives 0.5, and 30 s is capped at 1. The
  // tolerance of 0.02 equals 0.1 s of watching.
  EXPECT_NEAR(ads->progressBar()->value(), std::min(1.0, GetParam().watch / 5.0), 0.02);
  EXPECT_EQ(ads->rewardedButtonLabel()->text(), GetParam().caption);
  // Unlike the interstitial, this card can be closed from the start; closing early costs the
  // reward instead of being refused.
  ASSERT_TRUE(Tap("ad.close"));
  Frames(scene, 1);
  EXPECT_EQ(results, std::vector<ShowResult>{GetParam().result});
  EXPECT_EQ(ads->showing(), LocalAdService::Card::None);
}

// 4.9 and 5.1 bracket the 5 s limit from both sides. The 30 s row shows that a fully watched card
// waits for the tap and does not close by itself.
INSTANTIATE_TEST_SUITE_P(Watch, LocalAdRewarded,
                         ::testing::Values(RewardedCase{"ClosedAtOnce", 0.1, ShowResult::Skipped, "Skip"},
                                           RewardedCase{"ClosedHalfway", 2.5, ShowResult::Skipped, "Skip"},
                                           RewardedCase{"ClosedJustBeforeTheEnd", 4.9, ShowResult::Skipped, "Skip"},
                                           RewardedCase{"WatchedToTheEnd", 5.1, ShowResult::Finished, "Get reward"},
                                           RewardedCase{"LeftOpenLong", 30, ShowResult::Finished, "Get reward"}),
                         [](const auto& row) { return std::string(row.param.name); });

// What lies under the ad on the back-key stack.
struct EscCounter : eng::Component, IEscHandler {
  int count = 0;
  void OnEscFunc() override { ++count; }
};

TEST_F(LocalAdServiceTest, BackKeyClosesTheCardAndNeverReachesTheGameUnderIt) {
  BackKeyScript::Init();
  auto* below = scene.CreateObject("panel")->AddComponent<EscCounter>();
  // Registered before the ad opens, so this panel is what the key would reach if the card did not
  // take it.
  BackKeyScript::Manager->SetBack(&below->gameObject(), false);
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  svctest::PressBack(scene);
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Interstitial) << "too early to close";
  // A press that comes too early is swallowed: it neither closes the card nor passes through to
  // the panel.
  EXPECT_EQ(below->count, 0);
  Wait(3);
  // No Frames call follows, so the result checked below relies on PressBack advancing the scene.
  svctest::PressBack(scene);
  EXPECT_EQ(ads->showing(), LocalAdService::Card::None);
  EXPECT_EQ(below->count, 0);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
  svctest::PressBack(scene);
  EXPECT_EQ(below->count, 1) << "with the ad gone the key goes to the panel again";
}

TEST_F(LocalAdServiceTest, CardBlocksTapsOnTheGame) {
  auto* gameButton = scene.CreateObject("play")->AddComponent<kit::Button>();
  gameButton->name = "title.play";
  // Horizontally centred and low on the 720 by 1280 screen, where the card has to cover it.
  gameButton->gameObject().transform.localPosition = {360, 1120, 0};
  int presses = 0;
  gameButton->onClick = [&] { ++presses; };
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("rewardedVideo"));
  // The false return shows that the tap found no way to the button; the counter confirms that its
  // handler did not run.
  EXPECT_FALSE(Tap("title.play"));
  EXPECT_EQ(presses, 0);
}

struct ModeCase {
  const char* name;
  const char* setting;
  bool content;             // the placement hands out an ad
  // Not read when content is false, because the test returns before it gets to the result.
  ShowResult result;        // for a show asked for anyway
  bool banner;              // the banner loads
};

class LocalAdModes : public LocalAdServiceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LocalAdModes, SettingPicksThePath) {
  // Set before InitAll because the mode also decides whether the banner's load succeeds.
  eng::Settings::Set("ads.local_mode", GetParam().setting);
  InitAll();
  Wait(1.6);
  // Holds in every mode, no-fill included: there the placement claims to be ready and the lack of
  // an ad appears only when content is asked for.
  EXPECT_TRUE(ads->IsReady("rewardedVideo"));
  EXPECT_EQ(ads->IsReady("banner"), GetParam().banner);
  EXPECT_EQ(Show("rewardedVideo"), GetParam().content);
  if (!GetParam().content) {
    EXPECT_TRUE(results.empty());
    return;
  }
  if (GetParam().result != ShowResult::Finished) {
    EXPECT_EQ(ads->showing(), LocalAdService::Card::None) << "no card on this path";
    EXPECT_TRUE(results.empty());
    // Even without a card the result is deferred by a frame, so callers see the same order of
    // events on every path.
    Frames(scene, 1);
    EXPECT_EQ(results, std::vector<ShowResult>{GetParam().result});
  } else {
    EXPECT_EQ(ads->showing(), LocalAdService::Card::Rewarded);
  }
}

// The last row shows that an unrecognised setting behaves as normal instead of switching ads off.
INSTANTIATE_TEST_SUITE_P(
    Modes, LocalAdModes,
    ::testing::Values(ModeCase{"Normal", "normal", true, ShowResult::Finished, true},
                      ModeCase{"NoFill", "nofill", false, ShowResult::Failed, false},
                      ModeCase{"Fail", "fail", true, ShowResult::Failed, true},
                      ModeCase{"Skip", "skip", true, ShowResult::Skipped, true},
                      ModeCase{"UnknownIsNormal", "sometimes", true, ShowResult::Finished, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LocalAdServiceTest, OverrideWinsOverTheSettingAndModeChangesTakeEffectOnTheNextAd) {
  eng::Settings::Set("ads.local_mode", "fail");
  ads->modeOverride = LocalAdService::Mode::Skip;
  EXPECT_EQ(ads->CurrentMode(), LocalAdService::Mode::Skip);
  // An empty override hands the choice back to the setting.
  ads->modeOverride.reset();
  EXPECT_EQ(ads->CurrentMode(), LocalAdService::Mode::Fail);
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  Frames(scene, 1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
  eng::Settings::Set("ads.local_mode", "normal");
  // The failed show used up the placement, so it has to load again. The new setting is picked up
  // without initialising a second time.
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Interstitial);
}

// Matching is exact and case-sensitive. Anything else yields no value, which leaves the fallback
// to the caller.
TEST_F(LocalAdServiceTest, ParseModeKnowsTheFourNames) {
  EXPECT_EQ(LocalAdService::ParseMode("normal"), LocalAdService::Mode::Normal);
  EXPECT_EQ(LocalAdService::ParseMode("nofill"), LocalAdService::Mode::NoFill);
  EXPECT_EQ(LocalAdService::ParseMode("fail"), LocalAdService::Mode::Fail);
  EXPECT_EQ(LocalAdService::ParseMode("skip"), LocalAdService::Mode::Skip);
  EXPECT_EQ(LocalAdService::ParseMode("Normal"), std::nullopt);
  EXPECT_EQ(LocalAdService::ParseMode(""), std::nullopt);
}

TEST_F(LocalAdServiceTest, ShowWhileACardIsUpFails) {
  InitAll();
  Wait(1.6);
  // Both contents are fetched before either is shown, since a card on screen makes every placement
  // not ready and the second request would return null.
  auto interstitial = ads->GetPlacementContent("video");
  auto rewarded = ads->GetPlacementContent("rewardedVideo");
  ASSERT_TRUE(interstitial && rewarded);
  interstitial->AsShowAd()->Show([this](ShowResult r) { results.push_back(r); });
  rewarded->AsShowAd()->Show([this](ShowResult r) { results.push_back(r); });
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Interstitial);
  Frames(scene, 1);
  // The one result belongs to the rejected rewarded ad; the interstitial is still open and has not
  // answered.
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
  EXPECT_EQ(ads->GetPlacementContent("rewardedVideo"), nullptr) << "not ready while a card is up";
}

TEST_F(LocalAdServiceTest, ContentOutlivingItsServiceFailsQuietly) {
  InitAll();
  Wait(1.6);
  auto content = ads->GetPlacementContent("rewardedVideo");
  ASSERT_TRUE(content);
  scene.DestroyImmediate(&ads->gameObject());
  // Answered inside the call, with no frame stepped: the service that would deliver a later answer
  // no longer exists.
  content->AsShowAd()->Show([this](ShowResult r) { results.push_back(r); });
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
}

TEST_F(LocalAdServiceTest, DestroyedWhileShowingGivesTheGameItsTimeBack) {
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  ASSERT_EQ(eng::Time::timeScale, 0.0f);
  // The card had set the scale to 0, and without a restore on destruction the game would stay
  // frozen with nothing left to close.
  scene.DestroyImmediate(&ads->gameObject());
  EXPECT_EQ(eng::Time::timeScale, 1.0f);
}

struct AnchorCase {
  BannerPosition pos;
  // Expected centre of the strip, not its corner.
  float x, y;
};

TEST_F(LocalAdServiceTest, BannerStripAtItsAnchor) {
  InitAll();
  ads->ShowBanner("banner");
  EXPECT_FALSE(ads->bannerVisible()) << "nothing loaded to show yet";
  Wait(1.6);
  ads->ShowBanner("banner");
  ASSERT_TRUE(ads->bannerVisible());
  const eng::Vec3 p = ads->bannerObject()->transform.position();
  EXPECT_FLOAT_EQ(p.x, 360);
  // The table below expects 1240 for the same edge, so the strip is 80 high: 1280 - 40.
  EXPECT_FLOAT_EQ(p.y, 1280 - LocalAdService::BannerHeight / 2) << "bottom centre, flush with the edge";

  // On a 720-wide screen, centres at 320 and 400 put a 640-wide strip flush with the left and
  // right edges.
  const AnchorCase anchors[] = {
      {BannerPosition::TOP_LEFT, 320, 40},     {BannerPosition::TOP_CENTER, 360, 40},
      {BannerPosition::TOP_RIGHT, 400, 40},    {BannerPosition::BOTTOM_LEFT, 320, 1240},
      {BannerPosition::BOTTOM_RIGHT, 400, 1240}, {BannerPosition::CENTER, 360, 640},
      {BannerPosition::BOTTOM_CENTER, 360, 1240},
  };
  for (const AnchorCase& a : anchors) {
    // The visible strip moves at once; no frame is run before its position is read.
    ads->SetBannerPosition(a.pos);
    const eng::Vec3 q = ads->bannerObject()->transform.position();
    EXPECT_FLOAT_EQ(q.x, a.x) << int(a.pos);
    EXPECT_FLOAT_EQ(q.y, a.y) << int(a.pos);
  }
  ads->HideBanner();
  EXPECT_FALSE(ads->bannerVisible());
  ads->ShowBanner("banner");
  EXPECT_TRUE(ads->bannerVisible()) << "hidden, not destroyed";
  // Hidden first, so that the strip staying invisible after the next call can only mean the video
  // placement was refused.
  ads->HideBanner();
  ads->ShowBanner("video");
  EXPECT_FALSE(ads->bannerVisible()) << "only the banner placement is a banner";
}

TEST_F(LocalAdServiceTest, CardsDrawOverEverythingInTheGamesLook) {
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("video"));
  Wait(3.1);
  eng::DrawList list;
  eng::CollectDrawList(scene, list);
  bool card = false, button = false;
  int cmds = 0;
  for (const eng::DrawCmd& c : list.cmds()) {
    EXPECT_EQ(c.space, eng::DrawSpace::Interface);
    EXPECT_GE(c.layer, 900);
    ++cmds;
    if (c.kind == eng::DrawCmd::Kind::RoundRect && c.a == 656 && c.b == 1216 && c.color.r == 1.0f) {
      card = true;
      EXPECT_FLOAT_EQ(c.color.a, 1.0f);  // solid: nothing behind shows through
      EXPECT_FLOAT_EQ(c.c, 24);
    }
    if (c.kind == eng::DrawCmd::Kind::RoundRect && c.color == eng::Color::Hex(0xFFB627) && c.a == 320) button = true;
  }
  EXPECT_GT(cmds, 5);
  EXPECT_TRUE(card) << "a white card at 96 % with 24 px corners";
  EXPECT_TRUE(button) << "the primary button";
}

TEST_F(LocalAdServiceTest, BuiltOnceAndKeptAcrossSceneLoads) {
  eng::Scene::RegisterScene("LocalAdServiceTest.Other", [](eng::Scene& s) { s.CreateObject("other"); });
  const size_t objects = scene.objects().size();
  // Asking again returns the existing component, and the object count proves that no hidden
  // duplicate was built.
  EXPECT_EQ(LocalAdService::Ensure(scene), ads);
  EXPECT_EQ(scene.objects().size(), objects) << "no second set of cards";
  scene.LoadScene("LocalAdServiceTest.Other");
  EXPECT_EQ(scene.FindObjectOfType<LocalAdService>(true), ads);
  InitAll();
  Wait(1.6);
  ASSERT_TRUE(Show("rewardedVideo"));
  // The card's own objects have to survive the scene load too, not just the component that
  // controls them.
  EXPECT_TRUE(ads->rewardedButton()->isActiveAndEnabled());
}

// The local service under the manager, as the game runs it.
TEST_F(LocalAdServiceTest, UnderTheManagerBannerAndRewardedVideo) {
  AdsMgr::Init();
  AdsMgr* mgr = AdsMgr::Manager;
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->adService, ads);
  std::vector<int> got;
  // Requested before anything has loaded. The manager does the initialising here, and the card
  // opens once the placement is ready.
  mgr->ShowRewardedVideo([&](bool ok) { got.push_back(ok ? 1 : 0); });
  EXPECT_FALSE(ads->bannerVisible());
  Wait(1.8);
  EXPECT_TRUE(ads->bannerVisible()) << "the banner comes up once loaded";
  EXPECT_EQ(ads->showing(), LocalAdService::Card::Rewarded);
  Wait(5.1);
  ASSERT_TRUE(Tap("ad.close"));
  Frames(scene, 1);
  EXPECT_EQ(got, std::vector<int>{1});

  // Skipped the second time.
  mgr->ShowRewardedVideo([&](bool ok) { got.push_back(ok ? 1 : 0); });
  // Closing the first ad started a new load, so the card opens about 1.5 s into this wait and has
  // been up for far less than 5 s when it is tapped.
  Wait(1.8);
  ASSERT_EQ(ads->showing(), LocalAdService::Card::Rewarded);
  ASSERT_TRUE(Tap("ad.close"));
  Frames(scene, 2);
  EXPECT_EQ(got, (std::vector<int>{1, 0}));
}

TEST_F(LocalAdServiceTest, UnderTheManagerNoFillShowsNothingAndKeepsTheCallbackPending) {
  eng::Settings::Set("ads.local_mode", "nofill");
  AdsMgr::Init();
  AdsMgr* mgr = AdsMgr::Manager;
  bool called = false;
  mgr->ShowRewardedVideo([&](bool) { called = true; });
  EXPECT_TRUE(mgr->ShowVideo(false));
  Wait(3);
  EXPECT_EQ(ads->showing(), LocalAdService::Card::None);
  EXPECT_FALSE(ads->bannerVisible());
  // Without an ad there is no answer at all, not even false, so a caller must not block on this
  // callback.
  EXPECT_FALSE(called);
  // True although the callback never ran, so this flag does not tell whether the caller was
  // answered.
  EXPECT_TRUE(mgr->RewardedVideoFinished);
  EXPECT_EQ(mgr->RunningRoutines(), 1) << "only the banner waiter, which never sees a banner";
}

}  // namespace
