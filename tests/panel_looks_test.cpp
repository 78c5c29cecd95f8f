// How the panels of the main scene look to a player, on the scene as the program builds it: solid
// cards, dims that reach over the ad banner while the wallet stays bright over the store and the
// avatars, the store's video row ready or waiting, the "not enough gems" message's way to the
// store, where paid coins and gems fly from, the stage's reward box clear of the play disc and the
// item buttons, buttons side by side, the store heading with its bag, the avatar entries' looks and the header's gem count at three
// and five digits (also while it counts up), and the services' screens drawn solid over a dim.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Label.h"
#include "kit/Sprite.h"
#include "kit/KeyFocus.h"
#include "kit/Toggle.h"
#include "look/InterfaceLook.h"
#include "look/PlayFieldLook.h"
#include "stage/MineObject.h"
#include "ui/AvatarItem.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelTitle.h"
#include "ui/PanelRating.h"
#include "ui/Popup.h"
#include "ui/RandomGiftBox.h"
#include "ui/RewardFlights.h"
#include "ui/UIStore.h"
#include "wired_scene_support.h"

#ifdef RINGSIP_HAVE_SDL
#include "sdl_test_support.h"
#endif

namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool On(const eng::GameObject* o) { return o && o->activeInHierarchy(); }

class PanelLooksTest : public wiretest::WiredSceneTest {
 protected:
  // One press of the back key, read in the frame it comes in.
  void BackKey() {
    eng::Input::BeginFrame();
    eng::Input::KeyDown(eng::KeyCode::Back);
    services_.clock->Advance(wiretest::kStep);
    scene_->Frame(wiretest::kStep);
    eng::Input::KeyUp(eng::KeyCode::Back);
    Frame();
  }
  bool Shown(const eng::Component* c) const { return c && c->gameObject().activeSelf(); }
  UIStore& store() const { return *game_->meta.store; }
  PanelAvatar& avatars() const { return *game_->meta.avatar; }
  Popup& popup() const { return *game_->popup; }
};

// ---------------- the message pop-up ----------------

TEST_F(PanelLooksTest, EachMessageShowsItsKindAndOnlyShortGemsOfferTheStore) {
  struct Case {
    const char* what;
    const char* entry;
    int gems, coins;
    Popup::eStrType kind;
    bool storeOffered;
  };
  const Case cases[] = {
      {"gems short", "avatar.item3", 10, 0, Popup::eStrType::NoGem, true},
      {"coins short (coins are not sold)", "avatar.item2", 10, 0, Popup::eStrType::NoCoin, false},
      {"bought", "avatar.item1", 40, 0, Popup::eStrType::BuySucess, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ringsip::MainScene& m = Open(0, c.gems);
    user().CashCount = c.coins;
    ASSERT_TRUE(Tap("title.avatar"));
    Run(0.6);
    ASSERT_TRUE(Tap(c.entry));
    Run(0.6);
    ASSERT_TRUE(Shown(&popup()));
    EXPECT_EQ(popup().kind(), c.kind);
    EXPECT_EQ(popup().StoreOffered(), c.storeOffered);
    EXPECT_EQ(Has(Tappable(), "popup.store"), c.storeOffered);
    EXPECT_TRUE(Has(Tappable(), "popup.close"));
    // The kind's own picture, and no other.
    for (size_t k = 0; k < popup().KindLooks.size(); ++k)
      EXPECT_EQ(On(popup().KindLooks[k]), static_cast<int>(k) == static_cast<int>(c.kind)) << "look " << k;
    ASSERT_TRUE(Tap("popup.close"));
    Run(0.6);
    EXPECT_FALSE(Shown(&popup()));
    EXPECT_TRUE(Shown(m.meta.avatar));
  }
}

TEST_F(PanelLooksTest, ShortOfGemsTheMessageOpensTheStoreOverTheAvatarsAndTheBackKeyClosesThemInTurn) {
  Open(0, 10);
  ASSERT_TRUE(Tap("title.avatar"));
  Run(0.6);
  ASSERT_TRUE(Tap("avatar.item3"));  // 60 gems
  Run(0.6);
  ASSERT_TRUE(Tap("popup.store"));
  Run(0.6);
  EXPECT_FALSE(Shown(&popup()));
  ASSERT_TRUE(Shown(&store()));
  EXPECT_TRUE(Shown(&avatars()));
  // On the tab where gems are had, and on top: its buttons take the taps, the avatars' do not.
  EXPECT_TRUE(store().ToggleGroup[1]->value());
  const std::vector<std::string> tappable = Tappable();
  EXPECT_TRUE(Has(tappable, "store.video"));
  EXPECT_TRUE(Has(tappable, "store.close"));
  EXPECT_FALSE(Has(tappable, "avatar.close"));
  EXPECT_FALSE(Has(tappable, "avatar.item0"));

  BackKey();
  Run(0.6);
  EXPECT_FALSE(Shown(&store()));
  EXPECT_TRUE(Shown(&avatars()));
  EXPECT_TRUE(Has(Tappable(), "avatar.close"));
  BackKey();
  Run(0.6);
  EXPECT_FALSE(Shown(&avatars()));
  EXPECT_EQ(phase(), SceneMain::eStage::title);
  EXPECT_TRUE(Has(Tappable(), "title.play"));
}

TEST_F(PanelLooksTest, TheStoresAvatarButtonOverTheAvatarsItWasOpenedOverLeadsBackToThem) {
  Open(0, 10);
  ASSERT_TRUE(Tap("title.avatar"));
  Run(0.6);
  ASSERT_TRUE(Tap("avatar.item3"));
  Run(0.6);
  ASSERT_TRUE(Tap("popup.store"));
  Run(0.6);
  ASSERT_TRUE(Tap("store.avatar"));
  Run(0.6);
  EXPECT_FALSE(Shown(&store()));
  EXPECT_TRUE(Shown(&avatars()));
  EXPECT_TRUE(Has(Tappable(), "avatar.close"));
  // And the usual way round still opens the avatars over the store.
  ASSERT_TRUE(Tap("avatar.close"));
  Run(0.6);
  ASSERT_TRUE(Tap("title.store"));
  Run(0.6);
  ASSERT_TRUE(Tap("store.avatar"));
  Run(0.6);
  EXPECT_TRUE(Shown(&store()));
  EXPECT_TRUE(Shown(&avatars()));
  EXPECT_TRUE(Has(Tappable(), "avatar.close"));
  EXPECT_FALSE(Has(Tappable(), "store.close"));
}

TEST_F(PanelLooksTest, ShortOfGemsInTheStoreTheMessageTurnsTheStoreToItsBonusTab) {
  Open(0, 10);
  ASSERT_TRUE(Tap("title.store"));
  Run(0.6);
  ASSERT_FALSE(store().ToggleGroup[1]->value());
  ASSERT_TRUE(Tap("store.buy1"));  // 20 gems
  Run(0.6);
  ASSERT_TRUE(popup().StoreOffered());
  ASSERT_TRUE(Tap("popup.store"));
  Run(0.6);
  EXPECT_FALSE(Shown(&popup()));
  EXPECT_TRUE(store().ToggleGroup[1]->value());
  EXPECT_TRUE(On(store().TabPages[1]));
  EXPECT_FALSE(On(store().TabPages[0]));
  // Still the one store: one back key and the title is there again.
  BackKey();
  Run(0.6);
  EXPECT_FALSE(Shown(&store()));
  EXPECT_TRUE(Has(Tappable(), "title.play"));
}

// ---------------- the store's video row ----------------

TEST_F(PanelLooksTest, TheVideoRowReadsReadyUntilAskedThenWaitingUntilTheWaitEnds) {
  Open();
  ASSERT_TRUE(Tap("title.store"));
  Run(0.6);
  ASSERT_TRUE(Tap("store.tab_bonus"));
  Frame();
  auto look = [&] { return std::string(On(store().VideoReady) ? "ready" : "") + (On(store().VideoWaiting) ? "waiting" : ""); };
  EXPECT_EQ(look(), "ready");
  EXPECT_EQ(store().lblTimeLimit->text(), "10:00");

  ads().modeOverride = LocalAdService::Mode::Skip;  // the video is skipped at once; the wait runs anyway
  ASSERT_TRUE(Tap("store.video"));
  Run(1.1);
  EXPECT_EQ(look(), "waiting");
  EXPECT_EQ(store().lblTimeLimit->text(), "09:58");
  // Closed and opened again, it is still waiting.
  ASSERT_TRUE(Tap("store.close"));
  Run(0.6);
  ASSERT_TRUE(Tap("title.store"));
  Run(0.6);
  EXPECT_EQ(look(), "waiting");

  store().NextADShowTime = 0.5f;
  Run(0.6);
  EXPECT_EQ(look(), "ready");
  EXPECT_EQ(store().lblTimeLimit->text(), "10:00");
  ads().modeOverride.reset();
}

// ---------------- where coins and gems fly from ----------------

// The object named `name` somewhere under `o`.
const eng::GameObject* Find(const eng::GameObject* o, std::string_view name) {
  if (!o) return nullptr;
  for (const eng::GameObject* c : o->children()) {
    if (c->name == name) return c;
    if (const eng::GameObject* d = Find(c, name)) return d;
  }
  return nullptr;
}

TEST_F(PanelLooksTest, EachPaidCreditFliesFromWhatPaidItOnScreen) {
  // The rewarded video up now, watched until its bar is full and closed.
  auto WatchToTheEnd = [&] {
    Run(ads().rewardedSeconds + 0.3);
    ads().Close();
  };
  struct Case {
    const char* what;
    // Makes the credit come and returns the object it should fly from (found by the scene's names).
    std::function<const eng::GameObject*(ringsip::MainScene&)> credit;
  };
  const Case cases[] = {
      {"the store's exchange: from its price",
       [&](ringsip::MainScene& m) {
         user().CashCount = UIStore::ExchangeCoins;
         EXPECT_TRUE(Tap("title.store"));
         Run(0.6);
         EXPECT_TRUE(Tap("store.tab_bonus"));
         Frame();
         EXPECT_TRUE(Tap("store.gems"));
         return Find(&m.meta.storeGems->gameObject(), "Price");
       }},
      {"the store's video: from its Watch button",
       [&](ringsip::MainScene& m) {
         EXPECT_TRUE(Tap("title.store"));
         Run(0.6);
         EXPECT_TRUE(Tap("store.tab_bonus"));
         Frame();
         const eng::GameObject* watch = Find(Find(&m.meta.storeVideo->gameObject(), "Ready"), "Watch");
         EXPECT_TRUE(Tap("store.video"));
         WatchToTheEnd();
         return watch;
       }},
      {"the result's video: from its button",
       [&](ringsip::MainScene& m) {
         PlayAndClear();
         Run(4);
         EXPECT_TRUE(Tap("result.video"));
         WatchToTheEnd();
         return &m.resultVideo->gameObject();
       }},
      {"the daily reward's video: from the day's cell",
       [&](ringsip::MainScene& m) {
         PanelDaily& daily = *m.refs.DailyPanel;
         daily.daycheck = 3;  // ten gems
         daily.RewardedVideoFinished(true);
         return Find(&daily.gameObject(), "Day3");
       }},
      {"the gift box's video: from its window",
       [&](ringsip::MainScene& m) {
         RandomGiftBox& box = *m.giftBox;
         box.gameObject().SetActive(true);
         box.NoticeWnd->SetActive(true);
         box.RewardedType = static_cast<int>(RandomGiftBox::eReward::Gems);
         box.RewardedVideoFinished(true);
         return static_cast<const eng::GameObject*>(box.NoticeWnd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ringsip::MainScene& m = Open(0, 10);
    Run(1);
    const RewardFlights& flights = *m.refs.CommonPanel->Flights;
    const eng::GameObject* source = c.credit(m);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 600 && flights.iconsInFlight() == 0; ++i) Frame();
    ASSERT_GT(flights.iconsInFlight(), 1);
    // The icons still waiting their turn stand where the credit comes from.
    const eng::Vec3 want = source->transform.position();
    int waiting = 0;
    for (const kit::Sprite* icon : flights.Icons) {
      if (!icon->gameObject().activeSelf() || icon->alpha > 0) continue;
      ++waiting;
      const eng::Vec3 at = icon->transform().position();
      EXPECT_NEAR(at.x, want.x, 1) << "from " << at.x << "," << at.y << ", not " << want.x << "," << want.y;
      EXPECT_NEAR(at.y, want.y, 1);
    }
    EXPECT_GT(waiting, 0);
  }
}

// ---------------- the stage's reward box ----------------

// The box's drawn square on screen at the top and the bottom of its bob.
struct Box {
  float x0, y0, x1, y1;
};
Box RewardBoxOnScreen(const ringsip::MainScene& m) {
  const eng::GameObject& box = *m.field.itemBox;
  const auto* look = box.GetComponent<ringsip::PictureLook>();
  EXPECT_NE(look, nullptr);
  const eng::Vec2 at = box.transform.position().xy();
  const eng::Vec2 c = m.worldCamera->WorldToScreen(at);
  const float perUnit = std::abs(m.worldCamera->WorldToScreen(at + eng::Vec2{1, 0}).x - c.x);
  const float half = look->size * 0.5f * perUnit, bob = look->bob * perUnit;
  return {c.x - half, c.y - half - bob, c.x + half, c.y + half + bob};
}
// How far a circle's edge lies outside the box (below 0: they overlap).
float Clearance(const Box& b, eng::Vec2 centre, float radius) {
  const float dx = std::max({b.x0 - centre.x, 0.0f, centre.x - b.x1});
  const float dy = std::max({b.y0 - centre.y, 0.0f, centre.y - b.y1});
  return std::sqrt(dx * dx + dy * dy) - radius;
}

TEST_F(PanelLooksTest, TheStagesRewardBoxKeepsClearOfThePlayDiscItsHighlightAndTicketAndOfTheItemButtons) {
  ringsip::MainScene& m = Open();
  Run(1);
  const Box box = RewardBoxOnScreen(m);
  // The title: the disc at the top of its breath with the keyboard's ring around it.
  const kit::KeyFocus& focus = *m.keyFocus;
  const float ring = focus.gap + 2 * focus.edgeWidth + focus.ringWidth + focus.glowWidth;
  const auto* breathe = m.titlePlay->gameObject().parent()->GetComponent<ringsip::PulseScale>();
  ASSERT_NE(breathe, nullptr);
  const float disc = m.titlePlay->size.x * 0.5f * breathe->peak + ring;
  EXPECT_GE(Clearance(box, m.titlePlay->transform().position().xy(), disc), 4)
      << "box " << box.y0 << ".." << box.y1;
  const eng::GameObject* ticket = nullptr;
  for (const eng::GameObject* c : m.refs.TitlePanel->gameObject().children())
    if (c->name == "Ticket") ticket = c;
  ASSERT_NE(ticket, nullptr);
  const auto* pill = ticket->GetComponent<kit::Sprite>();
  const eng::Vec2 t = ticket->transform.position().xy();
  const bool apart = t.x - pill->size.x * 0.5f >= box.x1 || t.y - pill->size.y * 0.5f >= box.y1;
  EXPECT_TRUE(apart) << "ticket at " << t.x << "," << t.y;

  // In play, at the same place: clear of the item buttons.
  ASSERT_TRUE(Tap("title.play"));
  Run(1);
  const Box inPlay = RewardBoxOnScreen(m);
  EXPECT_NEAR(inPlay.y0, box.y0, 1);
  for (const kit::Button* b : m.itemButtons)
    EXPECT_GE(Clearance(inPlay, b->transform().position().xy(), b->size.x * 0.5f), 4) << b->name;
}

// ---------------- buttons side by side ----------------

TEST_F(PanelLooksTest, ButtonsSideBySideKeepTheirShadowsApartWithinTheRowAboveThem) {
  ringsip::MainScene& m = Open();
  struct Case {
    const char* what;
    const kit::Button *left, *right, *above;  // the pair, and the wider button over them
  };
  const Case cases[] = {{"pause: avatars and album", m.pauseAvatar, m.pauseCollection, m.pauseContinue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float l = c.left->transform().localPosition.x, r = c.right->transform().localPosition.x;
    const float gap = (r - c.right->size.x * 0.5f) - (l + c.left->size.x * 0.5f);
    const auto* shadow = c.left->gameObject().GetComponent<ringsip::CardLook>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_GT(gap, 2 * shadow->shadowSpread) << "gap " << gap;
    const float x = c.above->transform().localPosition.x, half = c.above->size.x * 0.5f;
    EXPECT_GE(l - c.left->size.x * 0.5f, x - half - 0.5f);
    EXPECT_LE(r + c.right->size.x * 0.5f, x + half + 0.5f);
  }
}

// ---------------- headings with their picture ----------------

TEST_F(PanelLooksTest, TheStoreHeadingIsCentredWithItsBagOnTheFirstFrameDrawnWithAnotherMeasure) {
  ringsip::MainScene& m = Open();
  ASSERT_TRUE(Tap("title.store"));
  Run(0.6);
  const eng::GameObject* title = Find(&m.meta.store->gameObject(), "Heading");
  ASSERT_NE(title, nullptr);
  const kit::Label* heading = title->GetComponent<kit::Label>();
  const kit::Sprite* bag = nullptr;
  for (const eng::GameObject* c : title->parent()->children())
    if (c->name == "Icon") bag = c->GetComponent<kit::Sprite>();
  ASSERT_NE(heading, nullptr);
  ASSERT_NE(bag, nullptr);
  auto spread = [&] {
    const float left = bag->transform().localPosition.x - bag->size.x * 0.5f;
    const float right = heading->transform().localPosition.x + heading->TextWidth() * 0.5f;
    return left + right;  // 0 when centred on the card
  };
  EXPECT_NEAR(spread(), 0, 1);
  // A screenshot taken headless measures with the real font from the frame it draws, without a step
  // of the scene in between: the placing follows at once.
  kit::SetTextMeasure([](std::string_view t, float px) { return kit::ApproxTextWidth(t, px) * 1.3f; });
  const float wider = heading->TextWidth();
  eng::DrawList list;
  eng::CollectDrawList(*scene_, list);
  EXPECT_GT(wider, 0);
  EXPECT_NEAR(spread(), 0, 1);
  kit::SetTextMeasure({});
}

// ---------------- the avatar entries ----------------

TEST_F(PanelLooksTest, AvatarEntriesShowTheirSpeedsAndUseAndInUseLookApart) {
  ringsip::MainScene& m = Open(0, 100);
  ASSERT_TRUE(Tap("title.avatar"));
  Run(0.6);
  auto lookOf = [](const AvatarItem& e) -> std::string {
    if (On(e.objInUseLook)) return On(e.objUseLook) ? "both" : "inUse";
    if (On(e.objUseLook)) return "use";
    return On(e.objNonhasItem) ? "price" : "none";
  };
  const std::vector<AvatarItem*>& entries = avatars().AvatarList;
  ASSERT_EQ(entries.size(), m.field.avatars.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    // The marks say what the avatar object really changes.
    EXPECT_EQ(entries[i]->lblLineSpeed->text(), fmt::format("\xC3\x97{:.1f}", m.field.avatars[i]->LineSpeed));
    EXPECT_EQ(entries[i]->lblAngleSpeed->text(), fmt::format("\xC3\x97{:.1f}", m.field.avatars[i]->AngleSpeed));
    EXPECT_EQ(lookOf(*entries[i]), i == 0 ? "inUse" : "price");
  }
  // Two avatars differ in at least one mark (the marks are not all the same text).
  EXPECT_NE(entries[0]->lblLineSpeed->text() + entries[0]->lblAngleSpeed->text(),
            entries[11]->lblLineSpeed->text() + entries[11]->lblAngleSpeed->text());

  ASSERT_TRUE(Tap("avatar.item1"));  // bought and chosen
  Run(0.6);
  ASSERT_TRUE(Tap("popup.close"));
  Run(0.6);
  EXPECT_EQ(lookOf(*entries[0]), "use");
  EXPECT_EQ(lookOf(*entries[1]), "inUse");
  ASSERT_TRUE(Tap("avatar.item0"));  // chosen again
  Frame();
  EXPECT_EQ(lookOf(*entries[0]), "inUse");
  EXPECT_EQ(lookOf(*entries[1]), "use");
}

// ---------------- the header's gem count ----------------

TEST_F(PanelLooksTest, TheGemCountFitsItsPillBesideItsPictureAtThreeAndFiveDigits) {
#ifdef RINGSIP_HAVE_SDL
  // The real font where there is one (it is wider than the estimate).
  auto platform = sdltest::MakeOffscreen();
#endif
  for (int gems : {999, 99999}) {
    SCOPED_TRACE(gems);
    ringsip::MainScene& m = Open(0, gems);
    m.refs.CommonPanel->UpdateInfo();
    const std::string text = std::to_string(gems);
    for (int i = 0; i < 600 && m.gems->text() != text; ++i) Frame();
    ASSERT_EQ(m.gems->text(), text);
    Frame();
    const kit::Label& count = *m.gems;
    const auto* pill = count.gameObject().parent()->GetComponent<kit::Sprite>();
    const kit::Sprite* icon = nullptr;
    for (const eng::GameObject* c : count.gameObject().parent()->children())
      if (c->name == "Icon") icon = c->GetComponent<kit::Sprite>();
    ASSERT_NE(pill, nullptr);
    ASSERT_NE(icon, nullptr);
    const float x = count.gameObject().transform.localPosition.x;
    const float iconRight = icon->gameObject().transform.localPosition.x + icon->size.x * 0.5f;
    // The text fits its box, and the box lies inside the pill, right of the picture.
    EXPECT_GT(count.FittedFontSize(), 0);
    EXPECT_LE(count.TextWidth(), count.size.x + 0.5f);
    EXPECT_GE(x - count.size.x * 0.5f, iconRight);
    EXPECT_LE(x + count.size.x * 0.5f, pill->size.x * 0.5f - 8);
    // Still a size that reads: no smaller than the interface's captions.
    EXPECT_GE(count.FittedFontSize(), 18.0f) << "squeezed to " << count.FittedFontSize();
    // As it counts up its punch grows it away from the picture: at the peak its text starts no
    // nearer the picture than at rest.
    ASSERT_EQ(count.align, kit::Label::Align::Center);
    auto* punch = dynamic_cast<ringsip::PunchScale*>(m.refs.CommonPanel->GemTween);
    ASSERT_NE(punch, nullptr);
    const float restLeft = x - count.TextWidth() * 0.5f;
    punch->Sample(0.5f);
    const eng::Transform& at = count.gameObject().transform;
    ASSERT_GT(at.localScale.x, 1.1f);
    EXPECT_GE(at.localPosition.x - count.TextWidth() * 0.5f * at.localScale.x, restLeft - 0.5f);
    punch->Sample(0);
    EXPECT_FLOAT_EQ(at.localPosition.x, x);
#ifdef RINGSIP_HAVE_SDL
    // RINGSIP_LOOK_PNG_DIR=/tmp keeps a picture of each count there, to look at.
    if (const char* dir = std::getenv("RINGSIP_LOOK_PNG_DIR"); dir && platform) {
      platform->RenderFrame([&](eng::DrawList& l) { eng::CollectDrawList(*scene_, l); });
      EXPECT_TRUE(platform->Screenshot(std::string(dir) + "/gems-" + text + ".png"));
    }
#endif
  }
}

// ---------------- drawn pixels ----------------

#ifdef RINGSIP_HAVE_SDL

class PanelPixelsTest : public PanelLooksTest {
 protected:
  // The scene drawn as the window draws it (the window comes up at the first drawing, so that play
  // before it goes on the test's own keys).
  std::unique_ptr<sdltest::Pixels> Draw() {
    if (!platform_) platform_ = sdltest::MakeOffscreen();
    if (!platform_) return nullptr;
    platform_->RenderFrame([&](eng::DrawList& l) { eng::CollectDrawList(*scene_, l); });
    return std::make_unique<sdltest::Pixels>(platform_->sdlRenderer());
  }
  std::unique_ptr<ringsip::sdl::SdlPlatform> platform_;
};

std::string Str(sdltest::Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}
int Diff(sdltest::Rgb a, sdltest::Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
// Darkened as a dim darkens: every channel well below what it was.
bool Dimmed(sdltest::Rgb before, sdltest::Rgb after) {
  return after.r <= before.r * 0.6 + 20 && after.g <= before.g * 0.6 + 20 && after.b <= before.b * 0.6 + 20;
}

TEST_F(PanelPixelsTest, TheRatingCardHidesTheResultsScoreBehindIt) {
  ringsip::MainScene& m = Open(0, 10);
  PlayAndClear();
  Run(4);  // the score has counted up
  ASSERT_FALSE(m.resultScore->text().empty());
  // A strip of the rating card where it draws nothing of its own, across the result's score.
  auto strip = [](const sdltest::Pixels& px, const std::function<void(sdltest::Rgb, int, int)>& f) {
    for (int y = 682; y <= 714; y += 2)
      for (int x = 300; x <= 420; x += 2) f(px.At(x, y), x, y);
  };
  const auto shown = Draw();
  if (!shown) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
  int ink = 0;
  strip(*shown, [&](sdltest::Rgb c, int, int) { ink += Diff(c, {255, 255, 255}) > 60; });
  ASSERT_GT(ink, 0) << "the score is not where the strip looks";

  m.refs.RatingPanel->Show(false);
  Frame();
  int showing = 0;
  strip(*Draw(), [&](sdltest::Rgb c, int x, int y) {
    if (Diff(c, {255, 255, 255}) > 1 && showing++ < 3) ADD_FAILURE() << "at " << x << "," << y << ": " << Str(c);
  });
  EXPECT_EQ(showing, 0) << "pixels of the card that are not its white";
}

TEST_F(PanelPixelsTest, APanelsDimReachesOverTheBannerAndTheWalletStaysBrightOverTheStoreAndTheAvatars) {
  struct Case {
    const char* what;
    bool inPlay;  // opened during play rather than from the title
    const char* open;
    bool headerDims, walletBright;
  };
  const Case cases[] = {
      {"store", false, "title.store", true, true},
      {"avatars", false, "title.avatar", true, true},
      {"options", false, "title.option", true, false},
      // The header stays over the pause panel, as over the fail and result panels.
      {"pause", true, "header.pause", false, false},
  };
  const int kBadge[2] = {68, 1240};  // the banner's orange "AD" badge, beside its text
  const int kCoin[2] = {39, 60};     // the coin of the header's wallet
  const int kMenu[2] = {606, 60};    // the white of the header's menu button
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, 10);
    Run(3);
    ASSERT_TRUE(ads().bannerVisible());
    if (c.inPlay) {
      ASSERT_TRUE(Tap("title.play"));
      Run(1);
    }
    const auto before = Draw();
    if (!before) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    ASSERT_TRUE(Tap(c.open));
    Run(0.7);
    const auto after = Draw();
    const sdltest::Rgb badge0 = before->At(kBadge[0], kBadge[1]), badge1 = after->At(kBadge[0], kBadge[1]);
    EXPECT_TRUE(Dimmed(badge0, badge1)) << Str(badge0) << " -> " << Str(badge1);
    const sdltest::Rgb menu0 = before->At(kMenu[0], kMenu[1]), menu1 = after->At(kMenu[0], kMenu[1]);
    EXPECT_EQ(Dimmed(menu0, menu1), c.headerDims) << Str(menu0) << " -> " << Str(menu1);
    const sdltest::Rgb coin0 = before->At(kCoin[0], kCoin[1]), coin1 = after->At(kCoin[0], kCoin[1]);
    if (c.walletBright) {
      EXPECT_LE(Diff(coin0, coin1), 4) << Str(coin0) << " -> " << Str(coin1);
    } else if (c.headerDims) {
      EXPECT_TRUE(Dimmed(coin0, coin1)) << Str(coin0) << " -> " << Str(coin1);
    }
  }
}

TEST_F(PanelPixelsTest, TheServicesScreensCardsAreSolidWhiteAndTheirDimsReachOverTheBanner) {
  struct Case {
    const char* what;
    std::vector<const char*> taps;  // from the title, 0.6 s after each
    int blank[2];                   // a place of the card where it draws nothing of its own
  };
  const Case cases[] = {
      {"rewarded video", {"title.store", "store.tab_bonus", "store.video"}, {600, 380}},
      {"achievements", {"header.menu", "header.achieve"}, {672, 600}},
      {"leaderboard", {"header.menu", "header.ranking"}, {672, 600}},
  };
  const int kBadge[2] = {100, 1256};  // the banner's orange "AD" badge, below the tallest card
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, 10);
    Run(3);
    ASSERT_TRUE(ads().bannerVisible());
    const auto before = Draw();
    if (!before) GTEST_SKIP() << "SDL cannot start even with the offscreen video driver";
    for (const char* tap : c.taps) {
      ASSERT_TRUE(Tap(tap)) << tap;
      Run(0.6);
    }
    const auto after = Draw();
    const sdltest::Rgb card = after->At(c.blank[0], c.blank[1]);
    EXPECT_LE(Diff(card, {255, 255, 255}), 1) << Str(card);
    const sdltest::Rgb badge0 = before->At(kBadge[0], kBadge[1]), badge1 = after->At(kBadge[0], kBadge[1]);
    EXPECT_TRUE(Dimmed(badge0, badge1)) << Str(badge0) << " -> " << Str(badge1);
  }
}

#endif

}  // namespace
