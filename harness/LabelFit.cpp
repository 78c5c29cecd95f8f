/*
 * Measures the texts of a running game scene and collects one line for each that overflows,
 * shrinks too far or crowds what is beside it. EveryLanguage starts a new ScenarioRunner per
 * language, fills texts that hidden panels have not written yet, then has All walk the whole scene
 * and ScreensAsTheyOpen open the screens whose texts are written on showing. Both paths hand
 * non-empty labels to Label, which compares rectangles in the space of the label's parent. A
 * failed Expect ends in Add, which puts the names of the open Scopes in front of the message, so a
 * Scope has to be alive while its checks run.
 */
#include "harness/LabelFit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/GPGSIds.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "engine/Object.h"
#include "harness/ScenarioRunner.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "ui/AvatarItem.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelCollection.h"
#include "ui/Popup.h"
#include "ui/UIStore.h"

namespace ringsip {

namespace {

constexpr eNATIONCODE kLanguages[] = {eNATIONCODE::KO, eNATIONCODE::EN, eNATIONCODE::JP, eNATIONCODE::CN,
                                      eNATIONCODE::TW, eNATIONCODE::RU, eNATIONCODE::SP, eNATIONCODE::FR,
                                      eNATIONCODE::TR, eNATIONCODE::DE, eNATIONCODE::ID};

// The room a text keeps from the edges of what it sits on and from what sits beside it, across and
// (less, its lines having room of their own above and below) up and down.
constexpr float kMargin = 6;
constexpr float kMarginY = 4;

// An axis-aligned box with x0 <= x1 and y0 <= y1 when it holds something. Contains accepts shared
// edges while Overlaps does not, so boxes that merely touch are apart. Grown with negative margins
// shrinks the box; one shrunk past nothing is inverted and contains no proper box.
struct Rect {
  float x0, y0, x1, y1;
  // Written as a negation so that a NaN coordinate counts as empty too.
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
  // Two opposite corners are enough for shifts, scales and half turns. The min and max put the
  // corners back in order after a turn has swapped them; at a slanted angle the result would be
  // too small.
  const eng::Vec2 a = m.Apply({local.x0, local.y0}), b = m.Apply({local.x1, local.y1});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The place `o` is drawn at in the space of its ancestor `top` (the panel's grow tween above `top`
// does not count).
eng::Affine2 Below(const eng::GameObject* o, const eng::GameObject* top) {
  // Each parent's matrix is multiplied on the left, so the object's own transform applies first.
  // The transform of `top` is left out, and `o == top` gives the starting matrix unchanged.
  eng::Affine2 m;
  for (; o && o != top; o = o->parent()) m = o->transform.LocalMatrix() * m;
  return m;
}

// Where the label's text is drawn, in its own space: the widest line, placed as the label aligns it,
// and its lines as tall as their letters (three quarters of the font size: the gaps above and
// below them are the font's own).
Rect TextRect(const kit::Label& l) {
  const float w = l.TextWidth(), s = l.FittedFontSize();
  // The first line counts three quarters of the size, and each further line adds a full line
  // advance: two lines at 40 px with a spacing of 1.2 are 40 * (0.75 + 1.2) = 78 px tall.
  const float h = s * (0.75f + static_cast<float>(l.LineCount() - 1) * l.lineSpacing);
  const int a = static_cast<int>(l.align);
  // The anchor is the box edge the text is aligned to. With a box 200 wide and a text 80 wide, an
  // align value of -1 gives -100..-20, 0 gives -40..40 and 1 gives 20..100. Without a box width
  // the text starts or ends at the label's origin.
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
  // Labels are decided before the size test below, because a label may have no box width and still
  // draw its text.
  if (const auto* l = dynamic_cast<const kit::Label*>(&w)) return !l->text().empty() && l->FittedFontSize() > 0;
  // Blockers and groups take up an area without drawing in it, so they must not count as a ground
  // or a neighbour.
  if (dynamic_cast<const kit::Blocker*>(&w) || dynamic_cast<const kit::Group*>(&w)) return false;
  if (w.size.x <= 0 || w.size.y <= 0 || w.alpha <= 0) return false;
  if (const auto* s = dynamic_cast<const kit::Sprite*>(&w))
    return s->shape == kit::Sprite::Shape::Picture || s->color.a > 0.05f || s->outlineWidth > 0;
  return w.color.a > 0.05f;
}

// The box a widget fills around its own origin. A label counts with its drawn text rather than its
// box, so the unused part of a wide box does not crowd the text beside it.
Rect Footprint(const kit::Widget& w) {
  if (const auto* l = dynamic_cast<const kit::Label*>(&w)) return TextRect(*l);
  return {-w.size.x * 0.5f, -w.size.y * 0.5f, w.size.x * 0.5f, w.size.y * 0.5f};
}

// Whether `o` and everything between it and `top` is switched on.
bool OnBelow(const eng::GameObject* o, const eng::GameObject* top) {
  // The switch of `top` itself is not looked at. That lets labels on a closed panel be checked as
  // they would look once it is opened.
  for (; o && o != top; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

// An object counts as inside itself.
bool Inside(const eng::GameObject* o, const eng::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// The names from the root down, joined by slashes; `o` must not be null.
std::string Path(const eng::GameObject* o) {
  std::string p = o->name;
  for (o = o->parent(); o; o = o->parent()) p = o->name + "/" + p;
  return p;
}

// Counts 60 frames to the second, rounded to the nearest: 0.1 s is 6 frames and 5.1 s is 306. The
// seconds are true only for a runner whose step is 1/60 s.
void RunFor(ringsip::ScenarioRunner& runner, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) runner.Frame();
}

}  // namespace

void LabelFitCheck::Label(const kit::Label& l) {
  const eng::GameObject* self = &l.gameObject();
  const std::string who = Path(self) + " \"" + l.text() + "\"";
  const float fitted = l.FittedFontSize();
  Expect(fitted > 0) << who << " fits at no size";
  // The widths and boxes below would mean nothing for a text without a size.
  if (fitted <= 0) return;
  if (l.size.x > 0) {
    // Half a pixel of excess is let pass. A label without a box width has nothing to overflow.
    Expect(l.TextWidth() <= l.size.x + 0.5f)
        << who << " at " << fitted << " px is " << l.TextWidth() << " px wide in a box of " << l.size.x;
  }
  // The floor is the larger of 18 px and 80 % of the wanted size, but never more than the wanted
  // size. A 28 px text may go down to 22.4, a 20 px text to 18, and a 14 px text may not shrink.
  Expect(fitted >= std::min(l.fontSize, std::max(kSmallestTextPx, l.fontSize * kSmallestTextShare)))
      << who << " squeezed from " << l.fontSize << " to " << fitted << " px";
  const eng::GameObject* scope = self->parent();
  if (!scope) return;
  const eng::Affine2 toScope = Below(self, scope);
  const Rect text = Mapped(toScope, TextRect(l));
  // The text and the box have separate uses: the box decides which widgets the label sits on, the
  // drawn text is what must keep the margins.
  const Rect box = Mapped(toScope, BoxRect(l));
  struct Seen {
    const kit::Widget* w;
    Rect r;
    bool ground;
  };
  // Everything is collected before judging, since whether the label sits on something is known
  // only after the last widget.
  std::vector<Seen> seen;
  std::vector<kit::Widget*> around;
  // Switched-off widgets are asked for as well, because the panel above may be closed. OnBelow
  // then drops those that are off within this parent.
  scope->GetComponentsInChildren(around, true);
  bool grounded = false;
  for (const kit::Widget* w : around) {
    const eng::GameObject* o = &w->gameObject();
    if (w == &l || Inside(o, self) || !OnBelow(o, scope) || !Draws(*w)) continue;
    const auto* other = dynamic_cast<const kit::Label*>(w);
    if (other && other->text() == l.text()) continue;  // its shadow
    const Rect r = Mapped(Below(o, scope), Footprint(*w));
    if (r.Empty()) continue;
    // A widget on the parent object itself is a ground as soon as it touches the text. A button
    // 100 wide under a label box 120 wide is thus still held to be its ground, and a text running
    // over its edge is reported as such.
    const bool ground = !other && (r.Contains(box) || (o == scope && r.Overlaps(text)));
    grounded = grounded || ground;
    seen.push_back({w, r, ground});
  }
  if (!grounded) return;
  for (const Seen& s : seen) {
    const eng::GameObject* o = &s.w->gameObject();
    if (s.ground) {
      // A ground spanning -50..50 by -20..20 leaves -44..44 by -16..16 for the text; reaching
      // exactly to those limits passes.
      Expect(s.r.Grown(-kMargin, -kMarginY).Contains(text))
          << who << " at " << text << " within " << kMargin << " px of the edge of " << Path(o) << " " << s.r;
    } else {
      // Growing the neighbour by the margin is the same as asking for that gap between the two; a
      // gap of exactly 6 px across passes.
      Expect(!s.r.Grown(kMargin, kMarginY).Overlaps(text))
          << who << " at " << text << " within " << kMargin << " px of " << Path(o) << " " << s.r;
    }
  }
}

int LabelFitCheck::All(eng::Scene& scene) {
  std::vector<kit::Label*> labels;
  scene.FindObjectsOfType(labels, true);
  int texts = 0;
  for (const kit::Label* l : labels) {
    if (l->text().empty()) continue;
    ++texts;
    Label(*l);
  }
  return texts;
}

int LabelFitCheck::Shown(const eng::GameObject& root) {
  std::vector<kit::Label*> labels;
  root.GetComponentsInChildren(labels);
  int texts = 0;
  for (const kit::Label* l : labels) {
    if (l->text().empty()) continue;
    ++texts;
    Label(*l);
  }
  return texts;
}

// Needs a started runner, and moves the game on: it runs frames, shows ads and reports scores.
// Each screen is closed again before the next is opened, so that Shown measures one at a time.
int LabelFitCheck::ScreensAsTheyOpen(ScenarioRunner& runner) {
  int texts = 0;
  MainScene& game = runner.game();
  for (Popup::eStrType kind : {Popup::eStrType::NoCoin, Popup::eStrType::NoGem, Popup::eStrType::BuySucess}) {
    game.popup->ShowPopup(kind);
    texts += Shown(game.popup->gameObject());
  }
  game.popup->gameObject().SetActive(false);

  // Headings with their picture: the two centred together (the store's on the card, the album's
  // in the room left of its count), a gap between them.
  struct Heading {
    PanelInterface* panel;
    float centre;
  };
  // The second value is the x the icon and heading together must be centred on, in the space of
  // their common parent.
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
    Expect(heading != nullptr) << "no heading on " << h.panel->gameObject().name;
    Expect(icon != nullptr) << "no icon beside the heading of " << h.panel->gameObject().name;
    if (heading && icon) {
      // The heading's text box is only shifted by its local position. With a 40 px icon at -60 and
      // a 108 px centred text at 26, the pair reaches from -80 to 80, so its centre is 0 and the
      // gap 12.
      const float x = heading->gameObject().transform.localPosition.x, ix = icon->gameObject().transform.localPosition.x;
      const Rect text = TextRect(*heading);
      const float left = ix - icon->size.x * 0.5f, right = x + text.x1;
      Expect(std::fabs((left + right) * 0.5f - h.centre) <= 1)
          << "\"" << heading->text() << "\" from " << left << " to " << right << " is not centred on " << h.centre;
      const float gap = x + text.x0 - (ix + icon->size.x * 0.5f);
      Expect(gap >= kMargin && gap <= 24) << "\"" << heading->text() << "\" is " << gap << " px from its icon";
    }
    texts += Shown(h.panel->gameObject());
    h.panel->gameObject().SetActive(false);
  }

  LocalAdService* ads = runner.scene().FindObjectOfType<LocalAdService>(true);
  Expect(ads != nullptr) << "no local ad service";
  if (ads) {
    ads->modeOverride = LocalAdService::Mode::Normal;
    ads->loadSeconds = 0;
    RunFor(runner, 1.6);  // the placements' first load
    for (const char* placement : {"video", "video", "video", "rewardedVideo", "rewardedVideo", "rewardedVideo"}) {
      RunFor(runner, 0.1);
      auto content = ads->GetPlacementContent(placement);
      ShowAdPlacementContent* ad = content ? content->AsShowAd() : nullptr;
      Expect(ad != nullptr) << "no ad card for " << placement;
      if (!ad) break;
      ad->Show(nullptr);
      // Opened after Show, because the promotion's name is read from the card now up.
      Scope card(*this, std::string(placement) + " " + LocalAdService::PromotionName(ads->cardPromotion()));
      RunFor(runner, 0.1);
      texts += Shown(ads->gameObject());
      // Together with the 0.1 s above this passes the 5 s the card counts down.
      RunFor(runner, 5.1);
      Expect(ads->CanClose()) << "the ad card cannot be closed after 5 s";  // the close button's and the bar's last texts
      texts += Shown(ads->gameObject());
      ads->Close();
      Expect(ads->showing() == LocalAdService::Card::None) << "the ad card stays after closing";
    }
  }

  LocalGameService* games = runner.scene().FindObjectOfType<LocalGameService>(true);
  Expect(games != nullptr) << "no local game service";
  if (games) {
    RunFor(runner, games->signInSeconds + 0.1);
    Expect(games->IsAuthenticated()) << "the game service did not sign in";
    games->ShowLeaderboardUI();
    // Has to come before the scores are reported below, as the empty screen can be measured only
    // until then.
    Expect(games->leaderboardEmpty()) << "the new leaderboard is not empty";
    texts += Shown(games->gameObject());
    // Scores of seven digits and more in every row test the width of the score column.
    for (int i = 1; i <= LocalGameService::LeaderboardRows; ++i)
      games->ReportScore(GPGSIds::leaderboard_high_level, 1234567 * i, nullptr);
    for (const std::string* id : {&GPGSIds::achievement_first_collection, &GPGSIds::achievement_find_master,
                                  &GPGSIds::achievement_its_a_closed_achievement_1})
      games->ReportProgress(*id, 100, nullptr);
    // A progress short of 100 brings an unfinished entry in beside the completed ones.
    games->ReportProgress(GPGSIds::achievement_an_eternal_companion_of_bomb_items, 37, nullptr);
    games->ShowLeaderboardUI();
    Expect(!games->leaderboardEmpty()) << "the leaderboard stays empty after scores";
    texts += Shown(games->gameObject());
    games->ShowAchievementsUI();
    for (int page = 0; page < games->pageCount(); ++page, games->NextPage()) {
      Scope shown(*this, "achievements page " + std::to_string(page + 1));
      texts += Shown(games->gameObject());
    }
    games->CloseScreen();
  }
  return texts;
}

// Starts `languages` anew but keeps adding to `faults`, so a second call leaves the earlier lines
// in place. The runner is local to the loop: its destructor resets the game's global state before
// the next language starts.
int LabelFitCheck::EveryLanguage(const std::string& assets) {
  int checked = 0;
  languages.clear();
  for (eNATIONCODE code : kLanguages) {
    Scope language(*this, std::string(NationCodeName(code)));
    // The last field first holds the number of faults before this language; tally turns it into
    // the difference. With 5 faults before and 7 after, it ends as 2. tally must therefore run
    // exactly once per language.
    languages.push_back({std::string(NationCodeName(code)), 0, faults.size()});
    const auto tally = [&](int texts) {
      languages.back().texts += texts;
      languages.back().faults = faults.size() - languages.back().faults;
    };
    // Declared before the runner, which keeps a reference to it and so must be destroyed first.
    std::ostringstream out;
    ScenarioOptions options;
    options.launch.assets = assets;
    options.launch.language = code;
    ScenarioRunner runner(out, options);
    std::string error;
    Expect(runner.Start(&error)) << "the game does not start: " << error;
    if (!error.empty()) {
      tally(0);
      continue;
    }
    Expect(LangManager::GetGameNationCode() == code) << "the game is not in this language";
    // Hidden panels have not started yet: their fixed texts are filled as showing them would.
    std::vector<GlobalTextScript*> fixed;
    runner.scene().FindObjectsOfType(fixed, true);
    for (GlobalTextScript* t : fixed)
      if (auto* l = t->gameObject().GetComponent<kit::Label>(); l && l->text().empty()) t->OnSetTextLabel(l);
    // The texts the meta-game's panels write themselves: the avatars' "Use" and "In use", the
    // store's gem amounts.
    MainScene& game = runner.game();
    game.refs.AvatarPanel->Init();
    AvatarItem* owned = game.refs.AvatarPanel->AvatarList[1];
    owned->m_MyStatus = AvatarItem::eStatus::UnUse;
    owned->Setting();
    game.refs.StorePanel->initValue();
    // Words of buttons side by side are drawn at one size.
    const std::pair<kit::Button*, kit::Button*> pairs[] = {{game.pauseAvatar, game.pauseCollection}};
    for (const auto& [a, b] : pairs) {
      // The word of a button is taken to be its last child, so both buttons need at least one
      // child.
      const auto* la = a->gameObject().children().back()->GetComponent<kit::Label>();
      const auto* lb = b->gameObject().children().back()->GetComponent<kit::Label>();
      if (!la || !lb) {
        Expect(false) << "no label on " << a->name << " or " << b->name;
        continue;
      }
      Expect(la->FittedFontSize() == lb->FittedFontSize())
          << '"' << la->text() << "\" at " << la->FittedFontSize() << " px and \"" << lb->text() << "\" at "
          << lb->FittedFontSize() << " px, side by side";
    }
    const int texts = All(runner.scene());
    // The panels' texts are there in every language.
    Expect(texts > 10) << "only " << texts << " texts";
    // All has already counted the labels of closed screens, so a label on a screen opened here can
    // count twice: the total is of checks made, not of different labels.
    const int all = texts + ScreensAsTheyOpen(runner);
    checked += all;
    tally(all);
    runner.Finish();
  }
  return checked;
}

// Runs at the end of the full Expect statement, once all words have been streamed in. A check that
// passed, or a Fault that was moved from, has a null `check_` and adds nothing.
LabelFitCheck::Fault::~Fault() {
  if (check_) check_->Add(text_.str());
}

// Scopes nest: the destructor removes the newest name, so they must end in the reverse order of
// their making, as local variables do.
LabelFitCheck::Scope::Scope(LabelFitCheck& check, std::string where) : check_(check) {
  check_.where_.push_back(std::move(where));
}

LabelFitCheck::Scope::~Scope() { check_.where_.pop_back(); }

// With the scopes "KO" and "achievements page 2" open, the line starts "KO: achievements page 2:
// ".
void LabelFitCheck::Add(const std::string& what) {
  std::string line;
  for (const std::string& w : where_) line += w + ": ";
  faults.push_back(line + what);
}

}  // namespace ringsip
