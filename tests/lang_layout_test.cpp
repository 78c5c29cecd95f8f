// Every text of the main scene in every language fits its box: the scene is built as the program
// builds it, in each of the eleven languages, and each label (on every panel, shown or not) must
// fit at its fitted size, measured by the headless estimate and, with SDL, by the real font.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness/ScenarioRunner.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "engine/Object.h"
#include "kit/Label.h"
#include "ui/AvatarItem.h"
#include "ui/PanelAvatar.h"
#include "ui/UIStore.h"

#ifdef RINGSIP_HAVE_SDL
#include "sdl_test_support.h"
#endif

namespace {

constexpr eNATIONCODE kLanguages[] = {eNATIONCODE::KO, eNATIONCODE::EN, eNATIONCODE::JP, eNATIONCODE::CN,
                                      eNATIONCODE::TW, eNATIONCODE::RU, eNATIONCODE::SP, eNATIONCODE::FR,
                                      eNATIONCODE::TR, eNATIONCODE::DE, eNATIONCODE::ID};

// Below this share of its font size a text reads as squeezed, not fitted.
constexpr float kSmallestShare = 0.5f;

// Builds the main scene in each language and checks every label with a width; returns how many
// labels were checked.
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
    std::vector<kit::Label*> labels;
    runner.scene().FindObjectsOfType(labels, true);
    int texts = 0;
    for (const kit::Label* l : labels) {
      if (l->text().empty() || l->size.x <= 0) continue;
      ++checked;
      ++texts;
      const float fitted = l->FittedFontSize();
      EXPECT_GT(fitted, 0) << l->gameObject().name << " \"" << l->text() << "\" fits at no size";
      EXPECT_LE(l->TextWidth(), l->size.x + 0.5f)
          << l->gameObject().name << " \"" << l->text() << "\" at " << fitted << " px";
      EXPECT_GE(fitted, l->fontSize * kSmallestShare)
          << l->gameObject().name << " \"" << l->text() << "\" squeezed from " << l->fontSize << " to " << fitted;
    }
    // The panels' texts are there in every language.
    EXPECT_GT(texts, 10);
    runner.Finish();
  }
  return checked;
}

TEST(LangLayout, EveryLabelFitsItsBoxInEveryLanguageByTheEstimate) {
  kit::SetTextMeasure({});
  EXPECT_GT(CheckEveryLanguage("estimate"), 0);
  LangManager::RunNationCode.reset();
}

#ifdef RINGSIP_HAVE_SDL
TEST(LangLayout, EveryLabelFitsItsBoxInEveryLanguageWithTheRealFont) {
  auto platform = sdltest::MakeOffscreen();
  if (!platform) GTEST_SKIP() << "no offscreen video";
  if (!platform->text().hasFont()) GTEST_SKIP() << "no font installed";
  EXPECT_GT(CheckEveryLanguage("font"), 0);
  LangManager::RunNationCode.reset();
}
#endif

}  // namespace
