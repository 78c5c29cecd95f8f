// Every text of the main scene in every language fits its box and keeps its room
// (harness/LabelFit), measured by the headless estimate and, with SDL, by the real font; and the
// check itself judges one label on its button as it should.
#include "harness/LabelFit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/LangManager.h"
#include "engine/Object.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Sprite.h"

#ifdef RINGSIP_HAVE_SDL
#include "sdl_test_support.h"
#endif

namespace {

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
    ringsip::LabelFitCheck check;
    check.Label(*l);
    if (!*c.fault) {
      EXPECT_TRUE(check.faults.empty()) << check.faults.front();
      continue;
    }
    ASSERT_EQ(check.faults.size(), 1u);
    EXPECT_NE(check.faults[0].find(c.fault), std::string::npos) << check.faults[0];
  }
}

// Every fault of a whole check, one failure each.
void ExpectFitInEveryLanguage() {
  ringsip::LabelFitCheck check;
  EXPECT_GT(check.EveryLanguage(RINGSIP_SOURCE_ASSETS), 0);
  for (const std::string& f : check.faults) ADD_FAILURE() << f;
}

TEST(LangLayout, EveryLabelFitsAndKeepsItsRoomInEveryLanguageByTheEstimate) {
  kit::SetTextMeasure({});
  ExpectFitInEveryLanguage();
  LangManager::RunNationCode.reset();
}

#ifdef RINGSIP_HAVE_SDL
TEST(LangLayout, EveryLabelFitsAndKeepsItsRoomInEveryLanguageWithTheRealFont) {
  auto platform = sdltest::MakeOffscreen();
  if (!platform) GTEST_SKIP() << "no offscreen video";
  if (!platform->text().hasFont()) GTEST_SKIP() << "no font installed";
  ExpectFitInEveryLanguage();
  LangManager::RunNationCode.reset();
}
#endif

}  // namespace
