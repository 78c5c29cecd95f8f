// The options panel: its marks follow the three options, each switch takes effect and is saved
// at once through the hashed store (and so survives a restart of the program), the click comes
// before the switch so it is heard when sound goes off, and the panel closes by its button or
// the back key without asking to quit.
#include <gtest/gtest.h>

#include "engine/Prefs.h"
#include "engine/SqlitePrefStore.h"
#include "engine_temp_dir.h"
#include "panels_test_support.h"

namespace {

using paneltest::PanelsTest;

class UIOptionTest : public PanelsTest {
 protected:
  struct Switch {
    const char* button;
    const char* key;
    bool* option;
    eng::GameObject* UIOption::*mark;
  };
  static constexpr Switch kSwitches[] = {
      {"option.sound", "sound", &ProgramDefine::OptionSound, &UIOption::objBGMON},
      {"option.vibration", "vibration", &ProgramDefine::OptionVibration, &UIOption::objVibON},
      {"option.autouse", "autouse", &ProgramDefine::OptionAutoUse, &UIOption::objAutoON},
  };

  eng::GameObject* MarkOf(const Switch& s) const { return option->*s.mark; }

  // A new run of the program over the same store: the options back at their initial values,
  // then read from the saved keys.
  static void Restart() {
    ProgramDefine::ResetForTests();
    SmartPlayerPrefs::ResetForTests();
    SmartPlayerPrefs::Init();
    ProgramDefine::Init();
  }
};

TEST_F(UIOptionTest, ShowMarksEveryOptionAsItIsAndTakesTheBackKey) {
  StartScene();
  const bool states[][3] = {{true, true, false}, {false, false, true}, {true, false, true}, {false, true, false}};
  for (const auto& st : states) {
    ProgramDefine::OptionSound = st[0];
    ProgramDefine::OptionVibration = st[1];
    ProgramDefine::OptionAutoUse = st[2];
    option->Show(false);
    EXPECT_TRUE(Shown(option));
    EXPECT_EQ(Top(), &option->gameObject());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(MarkOf(kSwitches[i])->activeSelf(), st[i]) << kSwitches[i].key;
    option->Hide(false);
    EXPECT_EQ(Top(), &base->gameObject());
  }
}

TEST_F(UIOptionTest, EachSwitchFlipsOnlyItsOptionAndSavesItAtOnce) {
  StartScene();
  option->Show(false);
  for (const Switch& s : kSwitches) {
    SCOPED_TRACE(s.key);
    const bool before = *s.option;
    bool others[3];
    for (size_t i = 0; i < 3; ++i) others[i] = *kSwitches[i].option;

    ASSERT_TRUE(Tap(s.button));
    EXPECT_EQ(*s.option, !before);
    EXPECT_EQ(MarkOf(s)->activeSelf(), !before);
    // Written with its integrity companions: the hashed store reads it back whatever the default.
    EXPECT_EQ(eng::Prefs::GetInt(s.key, -1), before ? 0 : 1);
    EXPECT_TRUE(eng::Prefs::HasKey(std::string(s.key) + "_enc_check"));
    EXPECT_EQ(SmartPlayerPrefs::GetBool(s.key, before), !before);
    EXPECT_EQ(SmartPlayerPrefs::GetBool(s.key, !before), !before);
    for (size_t i = 0; i < 3; ++i) {
      if (kSwitches[i].option != s.option) {
        EXPECT_EQ(*kSwitches[i].option, others[i]) << kSwitches[i].key;
      }
    }

    ASSERT_TRUE(Tap(s.button));  // and back
    EXPECT_EQ(*s.option, before);
    EXPECT_EQ(MarkOf(s)->activeSelf(), before);
    EXPECT_EQ(SmartPlayerPrefs::GetBool(s.key, !before), before);
  }
}

TEST_F(UIOptionTest, SwitchingSoundOffIsHeardSwitchingItOnIsNot) {
  StartScene();
  option->Show(false);
  ASSERT_TRUE(ProgramDefine::OptionSound);
  ASSERT_TRUE(Tap("option.sound"));
  EXPECT_FALSE(ProgramDefine::OptionSound);
  EXPECT_EQ(clicks->count, 1);
  ASSERT_TRUE(Tap("option.sound"));
  EXPECT_TRUE(ProgramDefine::OptionSound);
  EXPECT_EQ(clicks->count, 1);
  // The other switches click as long as sound is on.
  ASSERT_TRUE(Tap("option.vibration"));
  EXPECT_EQ(clicks->count, 2);
}

TEST_F(UIOptionTest, SwitchesKeepTheirLastStateAfterARestart) {
  StartScene();
  option->Show(false);
  ASSERT_TRUE(Tap("option.sound"));      // on -> off
  ASSERT_TRUE(Tap("option.vibration"));  // on -> off
  ASSERT_TRUE(Tap("option.autouse"));    // off -> on
  Restart();
  EXPECT_FALSE(ProgramDefine::OptionSound);
  EXPECT_FALSE(ProgramDefine::OptionVibration);
  EXPECT_TRUE(ProgramDefine::OptionAutoUse);
  option->Hide(false);
  option->Show(false);
  EXPECT_FALSE(option->objBGMON->activeSelf());
  EXPECT_FALSE(option->objVibON->activeSelf());
  EXPECT_TRUE(option->objAutoON->activeSelf());

  // Switched back to the initial values: saved too, not merely forgotten.
  ASSERT_TRUE(Tap("option.sound"));
  ASSERT_TRUE(Tap("option.vibration"));
  ASSERT_TRUE(Tap("option.autouse"));
  ProgramDefine::OptionSound = false;  // a restart must not keep what the run had
  ProgramDefine::OptionVibration = false;
  ProgramDefine::OptionAutoUse = true;
  Restart();
  EXPECT_TRUE(ProgramDefine::OptionSound);
  EXPECT_TRUE(ProgramDefine::OptionVibration);
  EXPECT_FALSE(ProgramDefine::OptionAutoUse);
  EXPECT_EQ(eng::Prefs::GetInt("autouse", -1), 0);
}

TEST_F(UIOptionTest, ASwitchIsOnDiskBeforeTheTapReturns) {
  engtest::TempDir dir;
  std::string err;
  auto first = eng::SqlitePrefStore::Open(dir / "prefs.db", &err);
  ASSERT_TRUE(first) << err;
  eng::Prefs::Use(first);
  StartScene();
  option->Show(false);
  ASSERT_TRUE(Tap("option.sound"));
  // The program is killed here: the next run opens the file anew while the first never closed.
  auto second = eng::SqlitePrefStore::Open(dir / "prefs.db", &err);
  ASSERT_TRUE(second) << err;
  eng::Prefs::Use(second);
  Restart();
  EXPECT_FALSE(ProgramDefine::OptionSound);
  eng::Prefs::Use(env.store);
}

TEST_F(UIOptionTest, CloseButtonShrinksThePanelOutAndLeavesTheBackKeyStack) {
  StartScene();
  option->Show(true);
  Run(0.5f);
  ASSERT_TRUE(Tap("option.close"));
  EXPECT_EQ(clicks->count, 1);
  EXPECT_EQ(Top(), &base->gameObject());
  EXPECT_TRUE(Shown(option));  // shrinking
  Run(0.5f);
  EXPECT_FALSE(Shown(option));
}

}  // namespace
