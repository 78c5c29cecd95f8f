// Every text of the main scene in every language fits its box and keeps its room: the scene is
// built as the program builds it, in each of the eleven languages, and each label (on every panel,
// shown or not, and on the screens of the desktop's ad and game services) must fit at a readable
// size and keep a margin from the edges of the button, pill or card it sits on and from the icons,
// pills and texts beside it, measured by the headless estimate and, with SDL, by the real font.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "engine/Object.h"
#include "harness/ScenarioRunner.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "core/GPGSIds.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "ui/AvatarItem.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelCollection.h"
#include "ui/Popup.h"
#include "ui/UIStore.h"

#ifdef RINGSIP_HAVE_SDL
#include "sdl_test_support.h"
#endif

namespace {

constexpr eNATIONCODE kLanguages[] = {eNATIONCODE::KO, eNATIONCODE::EN, eNATIONCODE::JP, eNATIONCODE::CN,
                                      eNATIONCODE::TW, eNATIONCODE::RU, eNATIONCODE::SP, eNATIONCODE::FR,
                                      eNATIONCODE::TR, eNATIONCODE::DE, eNATIONCODE::ID};

// Below this share of its font size, or below the smallest size the game uses, a text reads as
// squeezed, not fitted.
constexpr float kSmallestShare = 0.8f;
constexpr float kSmallestPx = 18;
// The room a text keeps from the edges of what it sits on and from what sits beside it, across and
// (less, its lines having room of their own above and below) up and down.
constexpr float kMargin = 6;
constexpr float kMarginY = 4;

struct Rect {
  float x0, y0, x1, y1;
  bool Empty() const { return !(x1 > x0 && y1 > y0); }
  bool Contains(const Rect& r) const { return r.x0 >= x0 && r.y0 >= y0 && r.x1 <= x1 && r.y1 <= y1; }
  bool Overlaps(const Rect& r) const { return r.x0 < x1 && x0 < r.x1 && r.y0 < y1 && y0 < r.y1; }
  Rect Grown(float mx, float my) const { return {x0 - mx, y0 - my, x1 + mx, y1 + my}; }
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.x0 << ".." << r.x1 << " x " << r.y0 << ".." << r.y1 << "]";
}

// A box in `m`'s local space, mapped by `m`: the box of its mapped corners (the interface turns
// things by half turns at most, a pager's arrow).
Rect Mapped(const eng::Affine2& m, Rect local) {
  const eng::Vec2 a = m.Apply({local.x0, local.y0}), b = m.Apply({local.x1, local.y1});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The place `o` is drawn at in the space of its ancestor `top` (the panel's grow tween above `top`
// does not count).
eng::Affine2 Below(const eng::GameObject* o, const eng::GameObject* top) {
  eng::Affine2 m;
  for (; o && o != top; o = o->parent()) m = o->transform.LocalMatrix() * m;
  return m;
}

// Where the label's text is drawn, in its own space: the widest line, placed as the label aligns it,
// and its lines as tall as their letters (three quarters of the font size: the gaps above and
// below them are the font's own).
Rect TextRect(const kit::Label& l) {
  const float w = l.TextWidth(), s = l.FittedFontSize();
  const float h = s * (0.75f + static_cast<float>(l.LineCount() - 1) * l.lineSpacing);
  const int a = static_cast<int>(l.align);
  const float anchor = l.size.x > 0 ? l.size.x * 0.5f * static_cast<float>(a) : 0;
  const float x0 = a < 0 ? anchor : a > 0 ? anchor - w : -w * 0.5f;
  return {x0, -h * 0.5f, x0 + w, h * 0.5f};
}

// The label's box: its width (or the text's, with none) over the text's height.
Rect BoxRect(const kit::Label& l) {
  const Rect t = TextRect(l);
  return l.size.x > 0 ? Rect{-l.size.x * 0.5f, t.y0, l.size.x * 0.5f, t.y1} : t;
}

// The widgets that draw something of their own: a text, a picture, a filled or outlined shape.
bool Draws(const kit::Widget& w) {
  if (const auto* l = dynamic_cast<const kit::Label*>(&w)) return !l->text().empty() && l->FittedFontSize() > 0;
  if (dynamic_cast<const kit::Blocker*>(&w) || dynamic_cast<const kit::Group*>(&w)) return false;
  if (w.size.x <= 0 || w.size.y <= 0 || w.alpha <= 0) return false;
  if (const auto* s = dynamic_cast<const kit::Sprite*>(&w))
    return s->shape == kit::Sprite::Shape::Picture || s->color.a > 0.05f || s->outlineWidth > 0;
  return w.color.a > 0.05f;
}

Rect Footprint(const kit::Widget& w) {
  if (const auto* l = dynamic_cast<const kit::Label*>(&w)) return TextRect(*l);
  return {-w.size.x * 0.5f, -w.size.y * 0.5f, w.size.x * 0.5f, w.size.y * 0.5f};
}

// Whether `o` and everything between it and `top` is switched on.
bool OnBelow(const eng::GameObject* o, const eng::GameObject* top) {
  for (; o && o != top; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

bool Inside(const eng::GameObject* o, const eng::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

std::string Path(const eng::GameObject* o) {
  std::string p = o->name;
  for (o = o->parent(); o; o = o->parent()) p = o->name + "/" + p;
  return p;
}

// Checks one label with a text: it fits its box at a readable size, and on a button, pill or card
// (a widget of its parent object or below it that holds the label's box) it keeps a margin from
// that widget's edges and from everything else drawn there. A free text on the screen (the title's
// name with its shadow and sparkle) only has to fit.
void CheckLabel(const kit::Label& l) {
  const eng::GameObject* self = &l.gameObject();
  const std::string who = Path(self) + " \"" + l.text() + "\"";
  const float fitted = l.FittedFontSize();
  EXPECT_GT(fitted, 0) << who << " fits at no size";
  if (fitted <= 0) return;
  if (l.size.x > 0) {
    EXPECT_LE(l.TextWidth(), l.size.x + 0.5f) << who << " at " << fitted << " px";
  }
  EXPECT_GE(fitted, std::min(l.fontSize, std::max(kSmallestPx, l.fontSize * kSmallestShare)))
      << who << " squeezed from " << l.fontSize << " to " << fitted << " px";
  const eng::GameObject* scope = self->parent();
  if (!scope) return;
  const eng::Affine2 toScope = Below(self, scope);
  const Rect text = Mapped(toScope, TextRect(l));
  const Rect box = Mapped(toScope, BoxRect(l));
  struct Seen {
    const kit::Widget* w;
    Rect r;
    bool ground;
  };
  std::vector<Seen> seen;
  std::vector<kit::Widget*> around;
  scope->GetComponentsInChildren(around, true);
  bool grounded = false;
  for (const kit::Widget* w : around) {
    const eng::GameObject* o = &w->gameObject();
    if (w == &l || Inside(o, self) || !OnBelow(o, scope) || !Draws(*w)) continue;
    const auto* other = dynamic_cast<const kit::Label*>(w);
    if (other && other->text() == l.text()) continue;  // its shadow
    const Rect r = Mapped(Below(o, scope), Footprint(*w));
    if (r.Empty()) continue;
    const bool ground = !other && (r.Contains(box) || (o == scope && r.Overlaps(text)));
    grounded = grounded || ground;
    seen.push_back({w, r, ground});
  }
  if (!grounded) return;
  for (const Seen& s : seen) {
    const eng::GameObject* o = &s.w->gameObject();
    if (s.ground) {
      EXPECT_TRUE(s.r.Grown(-kMargin, -kMarginY).Contains(text))
          << who << " at " << text << " within " << kMargin << " px of the edge of " << Path(o) << " " << s.r;
    } else {
      EXPECT_FALSE(s.r.Grown(kMargin, kMarginY).Overlaps(text))
          << who << " at " << text << " within " << kMargin << " px of " << Path(o) << " " << s.r;
    }
  }
}

// Every label with a text, shown or not.
int CheckAll(eng::Scene& scene) {
  std::vector<kit::Label*> labels;
  scene.FindObjectsOfType(labels, true);
  int texts = 0;
  for (const kit::Label* l : labels) {
    if (l->text().empty()) continue;
    ++texts;
    CheckLabel(*l);
  }
  return texts;
}

// The labels on screen now under `root`.
int CheckShown(const eng::GameObject& root) {
  std::vector<kit::Label*> labels;
  root.GetComponentsInChildren(labels);
  int texts = 0;
  for (const kit::Label* l : labels) {
    if (l->text().empty()) continue;
    ++texts;
    CheckLabel(*l);
  }
  return texts;
}

void RunFor(ringsip::ScenarioRunner& runner, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) runner.Frame();
}

// The texts the game writes when a screen opens: the pop-up's messages, the ad cards with each
// promotion (counting down and ready), and the game service's screens (every page of the
// achievements, some earned; the leaderboard empty and full).
int CheckScreensAsTheyOpen(ringsip::ScenarioRunner& runner) {
  int texts = 0;
  ringsip::MainScene& game = runner.game();
  for (Popup::eStrType kind : {Popup::eStrType::NoCoin, Popup::eStrType::NoGem, Popup::eStrType::BuySucess}) {
    game.popup->ShowPopup(kind);
    texts += CheckShown(game.popup->gameObject());
  }
  game.popup->gameObject().SetActive(false);

  // Headings with their picture: the two centred together (the store's on the card, the album's
  // in the room left of its count), a gap between them.
  struct Heading {
    PanelInterface* panel;
    float centre;
  };
  for (const Heading& h : {Heading{game.refs.StorePanel, 0}, Heading{game.refs.CollectPanel, -14}}) {
    h.panel->Show(false);
    RunFor(runner, 0.1);
    const kit::Label* heading = nullptr;
    std::vector<kit::Label*> labels;
    h.panel->gameObject().GetComponentsInChildren(labels);
    for (const kit::Label* l : labels)
      if (l->gameObject().name == "Heading") heading = l;
    const kit::Sprite* icon = nullptr;
    if (heading)
      for (const eng::GameObject* c : heading->gameObject().parent()->children())
        if (c->name == "Icon") icon = c->GetComponent<kit::Sprite>();
    EXPECT_NE(heading, nullptr);
    EXPECT_NE(icon, nullptr);
    if (heading && icon) {
      const float x = heading->gameObject().transform.localPosition.x, ix = icon->gameObject().transform.localPosition.x;
      const Rect text = TextRect(*heading);
      const float left = ix - icon->size.x * 0.5f, right = x + text.x1;
      EXPECT_NEAR((left + right) * 0.5f, h.centre, 1) << "\"" << heading->text() << "\" from " << left << " to " << right;
      EXPECT_GE(x + text.x0 - (ix + icon->size.x * 0.5f), kMargin) << heading->text();
      EXPECT_LE(x + text.x0 - (ix + icon->size.x * 0.5f), 24) << heading->text();
    }
    texts += CheckShown(h.panel->gameObject());
    h.panel->gameObject().SetActive(false);
  }

  LocalAdService* ads = runner.scene().FindObjectOfType<LocalAdService>(true);
  EXPECT_NE(ads, nullptr);
  if (ads) {
    ads->modeOverride = LocalAdService::Mode::Normal;
    ads->loadSeconds = 0;
    RunFor(runner, 1.6);  // the placements' first load
    for (const char* placement : {"video", "video", "video", "rewardedVideo", "rewardedVideo", "rewardedVideo"}) {
      RunFor(runner, 0.1);
      auto content = ads->GetPlacementContent(placement);
      ShowAdPlacementContent* ad = content ? content->AsShowAd() : nullptr;
      EXPECT_NE(ad, nullptr) << placement;
      if (!ad) break;
      ad->Show(nullptr);
      SCOPED_TRACE(std::string(placement) + " " + LocalAdService::PromotionName(ads->cardPromotion()));
      RunFor(runner, 0.1);
      texts += CheckShown(ads->gameObject());
      RunFor(runner, 5.1);
      EXPECT_TRUE(ads->CanClose());  // the close button's and the bar's last texts
      texts += CheckShown(ads->gameObject());
      ads->Close();
      EXPECT_EQ(ads->showing(), LocalAdService::Card::None);
    }
  }

  LocalGameService* games = runner.scene().FindObjectOfType<LocalGameService>(true);
  EXPECT_NE(games, nullptr);
  if (games) {
    RunFor(runner, games->signInSeconds + 0.1);
    EXPECT_TRUE(games->IsAuthenticated());
    games->ShowLeaderboardUI();
    EXPECT_TRUE(games->leaderboardEmpty());
    texts += CheckShown(games->gameObject());
    for (int i = 1; i <= LocalGameService::LeaderboardRows; ++i)
      games->ReportScore(GPGSIds::leaderboard_high_level, 1234567 * i, nullptr);
    for (const std::string* id : {&GPGSIds::achievement_first_collection, &GPGSIds::achievement_find_master,
                                  &GPGSIds::achievement_its_a_closed_achievement_1})
      games->ReportProgress(*id, 100, nullptr);
    games->ReportProgress(GPGSIds::achievement_an_eternal_companion_of_bomb_items, 37, nullptr);
    games->ShowLeaderboardUI();
    EXPECT_FALSE(games->leaderboardEmpty());
    texts += CheckShown(games->gameObject());
    games->ShowAchievementsUI();
    for (int page = 0; page < games->pageCount(); ++page, games->NextPage()) {
      SCOPED_TRACE("achievements page " + std::to_string(page + 1));
      texts += CheckShown(games->gameObject());
    }
    games->CloseScreen();
  }
  return texts;
}

// Builds the main scene in each language and checks every label; returns how many were checked.
int CheckEveryLanguage(const char* measurer) {
  int checked = 0;
  for (eNATIONCODE code : kLanguages) {
    SCOPED_TRACE(std::string(measurer) + " " + std::string(NationCodeName(code)));
    std::ostringstream out;
    ringsip::ScenarioOptions options;
    options.launch.assets = RINGSIP_SOURCE_ASSETS;
    options.launch.language = code;
    ringsip::ScenarioRunner runner(out, options);
    std::string error;
    EXPECT_TRUE(runner.Start(&error)) << error;
    if (!error.empty()) continue;
    EXPECT_EQ(LangManager::GetGameNationCode(), code);
    // Hidden panels have not started yet: their fixed texts are filled as showing them would.
    std::vector<GlobalTextScript*> fixed;
    runner.scene().FindObjectsOfType(fixed, true);
    for (GlobalTextScript* t : fixed)
      if (auto* l = t->gameObject().GetComponent<kit::Label>(); l && l->text().empty()) t->OnSetTextLabel(l);
    // The texts the meta-game's panels write themselves: the avatars' "Use" and "In use", the
    // store's gem amounts.
    ringsip::MainScene& game = runner.game();
    game.refs.AvatarPanel->Init();
    AvatarItem* owned = game.refs.AvatarPanel->AvatarList[1];
    owned->m_MyStatus = AvatarItem::eStatus::UnUse;
    owned->Setting();
    game.refs.StorePanel->initValue();
    // Words of buttons side by side are drawn at one size.
    const std::pair<kit::Button*, kit::Button*> pairs[] = {{game.pauseAvatar, game.pauseCollection}};
    for (const auto& [a, b] : pairs) {
      const auto* la = a->gameObject().children().back()->GetComponent<kit::Label>();
      const auto* lb = b->gameObject().children().back()->GetComponent<kit::Label>();
      if (!la || !lb) {
        ADD_FAILURE() << "no label on " << a->name << " or " << b->name;
        continue;
      }
      EXPECT_EQ(la->FittedFontSize(), lb->FittedFontSize()) << '"' << la->text() << "\" and \"" << lb->text() << '"';
    }
    const int texts = CheckAll(runner.scene());
    // The panels' texts are there in every language.
    EXPECT_GT(texts, 10);
    checked += texts + CheckScreensAsTheyOpen(runner);
    runner.Finish();
  }
  return checked;
}

// The checks themselves on one button or pill: a label clear of its icon and edges passes; one that
// touches the icon, runs to the pill's edge or is squeezed small is reported.
TEST(LangLayout, CheckerJudgesOneLabelOnItsButton) {
  kit::SetTextMeasure({});
  const struct {
    const char* name;
    eng::Vec2 ground;  // the button's or pill's size
    float iconX;       // the icon's centre (32 px across); no icon when 0
    float labelX, box; // the label's centre and its box's width
    const char* text;  // at 28 px by the estimate: 14 px a letter
    const char* fault; // what the report says; "" for none
  } cases[] = {
      {"clear of icon and edges", {240, 72}, -80, 20, 140, "Home", ""},
      {"touching its icon", {240, 72}, -80, 0, 130, "Menu Home", "within 6 px of button/icon"},
      {"at the pill's edge", {64, 40}, 0, 0, 64, "Home", "within 6 px of the edge of button"},
      {"squeezed", {240, 72}, 0, 0, 80, "Automatisch", "squeezed from 28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Scene scene;
    eng::GameObject* button = scene.CreateObject("button");
    button->AddComponent<kit::Button>()->size = c.ground;
    if (c.iconX != 0) {
      eng::GameObject* icon = scene.CreateObject("icon", button);
      icon->transform.localPosition = {c.iconX, 0, 0};
      auto* sp = icon->AddComponent<kit::Sprite>();
      sp->size = {32, 32};
    }
    eng::GameObject* text = scene.CreateObject("label", button);
    text->transform.localPosition = {c.labelX, 0, 0};
    auto* l = text->AddComponent<kit::Label>();
    l->fontSize = 28;
    l->size = {c.box, 0};
    l->SetText(c.text);
    if (*c.fault)
      EXPECT_NONFATAL_FAILURE(CheckLabel(*l), c.fault);
    else
      CheckLabel(*l);
  }
}

TEST(LangLayout, EveryLabelFitsAndKeepsItsRoomInEveryLanguageByTheEstimate) {
  kit::SetTextMeasure({});
  EXPECT_GT(CheckEveryLanguage("estimate"), 0);
  LangManager::RunNationCode.reset();
}

#ifdef RINGSIP_HAVE_SDL
TEST(LangLayout, EveryLabelFitsAndKeepsItsRoomInEveryLanguageWithTheRealFont) {
  auto platform = sdltest::MakeOffscreen();
  if (!platform) GTEST_SKIP() << "no offscreen video";
  if (!platform->text().hasFont()) GTEST_SKIP() << "no font installed";
  EXPECT_GT(CheckEveryLanguage("font"), 0);
  LangManager::RunNationCode.reset();
}
#endif

}  // namespace
