// The main scene as the program builds it, played through real pointer and key input at a fixed
// step: only the play disc is there to tap on the title; during play the lower half of the screen
// holds the line (under the item buttons) and so do Space and Enter, but not under a panel, and a
// panel that halts play lets go of the press; an item button uses its item
// and shows its bar; the stars of a result come one after another; every text on screen comes
// from the string table, and only numbers are written by the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "daily_test_support.h"
#include "scene/MainScene.h"
#include "art/ServicePictures.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine_temp_dir.h"
#include "flow/PanelGame.h"
#include "flow/SceneMain.h"
#include "look/PlayFieldLook.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/UIInput.h"
#include "stage/Player.h"
#include "stage/RollObject.h"
#include "stage/StageMgr.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelFail.h"
#include "ui/PanelPause.h"
#include "ui/PanelResult.h"
#include "ui/Popup.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// One ring and nothing in the way, then a second like it.
const char* kPlainStage = "0,0,,1,8C9EFF,2EE6C5,FF9F43,0,,,,0\n";

class MainSceneTest : public ::testing::Test {
 public:  // the cases' steps below are plain functions that drive the fixture
  MainSceneTest() : savedRoot_(eng::Resources::Root()) {
    std::filesystem::copy(std::string(RINGSIP_SOURCE_ASSETS) + "/lang", assets_ / "lang",
                          std::filesystem::copy_options::recursive);
    assets_.Write("level/001", kPlainStage);
    assets_.Write("level/002", kPlainStage);
    eng::Resources::SetRoot(assets_.path());
    eng::Time::Reset();
    eng::Input::Reset();
    RegisterManagerStartups();
  }
  ~MainSceneTest() override {
    game_.reset();
    scene_.reset();
    LangManager::ResetForTests();
    eng::Input::Reset();
    eng::Resources::SetRoot(savedRoot_);
  }

  ringsip::MainScene& Open(int speedItems = 0, int collectibles = 5) {
    dailytest::MetaGameSettled();
    scene_ = std::make_unique<eng::Scene>();
    ringsip::MainSceneConfig config;
    config.field.soundSampleRate = 8000;
    config.field.markerCount = 3;
    config.field.collectibles = collectibles;
    game_.emplace(ringsip::BuildMainScene(*scene_, config));
    EXPECT_TRUE(game_->wired) << "the builder left a reference of the conductor unset";
    UserInfo::Manager->ItemArray[0] = speedItems;
    Frame();
    return *game_;
  }
  void Frame() {
    scene_->Frame(kStep);
    eng::Input::BeginFrame();
  }
  void Run(float seconds) {
    for (int i = static_cast<int>(seconds / kStep + 0.5f); i > 0; --i) Frame();
  }
  // A finger: down, then up a frame later, at one point of the virtual screen.
  void Touch(eng::Vec2 at) {
    eng::Input::PointerDown(at);
    Frame();
    eng::Input::PointerUp(at);
    Frame();
  }
  std::vector<std::string> Tappable() const {
    std::vector<std::string> names;
    kit::UIInput::TappableNames(*scene_, names);
    return names;
  }
  // One press of the back key, read in the next frame.
  void BackKey() {
    eng::Input::KeyDown(eng::KeyCode::Back);
    Frame();
    eng::Input::KeyUp(eng::KeyCode::Back);
  }
  bool TapNamed(const char* name) { return kit::UIInput::Tap(*scene_, name); }
  // What is left of the current ring, in degrees.
  float Span() const {
    const StageMgr& s = *game_->field.stageMgr;
    return s.RollList[static_cast<size_t>(s.NowRollLine)]->AngleSpan();
  }
  Player& player() { return *game_->field.player; }
  SceneMain::eStage phase() const { return game_->main->m_Stage; }

  coretest::FoundationEnv env_;
  engtest::TempDir assets_;
  std::string savedRoot_;
  std::unique_ptr<eng::Scene> scene_;
  std::optional<ringsip::MainScene> game_;
};

TEST_F(MainSceneTest, OnTheTitleOnlyThePlayDiscIsThereAndATouchOnItStartsTheStage) {
  ringsip::MainScene& m = Open();
  EXPECT_EQ(phase(), SceneMain::eStage::title);
  // The header's store and menu are there too; the menu's drop-down entries only once it is open.
  EXPECT_EQ(Tappable(), (std::vector<std::string>{"title.play", "title.option", "title.avatar", "title.collection",
                                                  "title.store", "header.store", "header.menu"}));
  // The lower half does nothing on the title.
  Touch({360, 800});
  EXPECT_EQ(phase(), SceneMain::eStage::title);
  EXPECT_FALSE(player().BtnPressed);

  Touch(m.titlePlay->transform().WorldMatrix().Translation());
  EXPECT_EQ(phase(), SceneMain::eStage::game);
  EXPECT_EQ(Tappable(), (std::vector<std::string>{"play", "header.store", "header.menu", "header.pause"}));
}

TEST_F(MainSceneTest, DuringPlayTheLowerHalfHoldsTheLineButTheItemButtonsComeFirst) {
  ringsip::MainScene& m = Open(/*speedItems=*/1);
  ASSERT_TRUE(kit::UIInput::Tap(*scene_, "title.play"));
  Frame();
  const eng::Vec2 itemCentre = m.itemButtons[0]->transform().WorldMatrix().Translation();
  struct Probe {
    eng::Vec2 at;
    const kit::Widget* expected;
  } probes[] = {
      {{360, 660}, m.holdArea},  {{20, 1270}, m.holdArea}, {{700, 900}, m.holdArea},
      {{360, 620}, nullptr},     {{360, 200}, nullptr},    {itemCentre, m.itemButtons[0]},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(kit::UIInput::HitTest(*scene_, p.at), p.expected) << p.at.x << "," << p.at.y;

  eng::Input::PointerDown({360, 900});
  Frame();
  EXPECT_TRUE(player().BtnPressed);
  eng::Input::PointerUp({360, 900});
  Frame();
  EXPECT_FALSE(player().BtnPressed);
}

TEST_F(MainSceneTest, SpaceAndEnterHoldTheLineOnlyWhileHeldAndOnlyWhenPressedDuringPlay) {
  Open();
  // Held before play starts: it does not count until it is let go and pressed again.
  eng::Input::KeyDown(eng::KeyCode::Space);
  ASSERT_TRUE(kit::UIInput::Tap(*scene_, "title.play"));
  Run(0.2f);
  EXPECT_FALSE(player().BtnPressed);
  eng::Input::KeyUp(eng::KeyCode::Space);
  Frame();
  for (eng::KeyCode key : {eng::KeyCode::Space, eng::KeyCode::Enter}) {
    eng::Input::KeyDown(key);
    Run(0.1f);
    EXPECT_TRUE(player().BtnPressed);
    eng::Input::KeyUp(key);
    Frame();
    EXPECT_FALSE(player().BtnPressed);
  }
}

// The frame that reads a press grows the line by that frame's step, whichever way the press came.
TEST_F(MainSceneTest, TheFrameThatReadsAPressGrowsTheLine) {
  struct Case {
    const char* what;
    void (*down)();
    void (*up)();
  } cases[] = {
      {"Space", [] { eng::Input::KeyDown(eng::KeyCode::Space); }, [] { eng::Input::KeyUp(eng::KeyCode::Space); }},
      {"Enter", [] { eng::Input::KeyDown(eng::KeyCode::Enter); }, [] { eng::Input::KeyUp(eng::KeyCode::Enter); }},
      {"finger on the hold area", [] { eng::Input::PointerDown({360, 900}); },
       [] { eng::Input::PointerUp({360, 900}); }},
  };
  Open();
  ASSERT_TRUE(kit::UIInput::Tap(*scene_, "title.play"));
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(player().LineLength, 0.0f);
    c.down();
    Frame();
    EXPECT_TRUE(player().BtnPressed);
    EXPECT_FLOAT_EQ(player().LineLength, player().LineSpeed * kStep);
    c.up();
    // Back to the avatar before the next case.
    Run(0.5f);
    ASSERT_FALSE(player().BtnPressed);
  }
}

// The play keys reach the play button only when a finger on the hold area would: under a panel
// that covers it (the pause panel, the exit question, a message pop-up) a key press does nothing,
// and it does not count later either, until it is let go and pressed again.
TEST_F(MainSceneTest, SpaceDoesNothingUnderAPanelThatCoversTheHoldArea) {
  struct Case {
    const char* what;
    void (*open)(MainSceneTest&);
    void (*close)(MainSceneTest&);
  } cases[] = {
      {"pause panel", [](MainSceneTest& t) { ASSERT_TRUE(t.TapNamed("header.pause")); },
       [](MainSceneTest& t) { ASSERT_TRUE(t.TapNamed("pause.continue")); }},
      {"exit question", [](MainSceneTest& t) { t.BackKey(); }, [](MainSceneTest& t) { t.BackKey(); }},
      {"message pop-up", [](MainSceneTest& t) { t.game_->popup->ShowPopup(Popup::eStrType::NoGem); },
       [](MainSceneTest& t) {
         t.Run(0.5f);
         ASSERT_TRUE(t.TapNamed("popup.close"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_TRUE(TapNamed("title.play"));
    Frame();
    c.open(*this);
    Frame();
    ASSERT_FALSE(TapNamed("play")) << "the hold area is covered";
    eng::Input::KeyDown(eng::KeyCode::Space);
    Run(0.5f);
    EXPECT_FALSE(player().BtnPressed);
    EXPECT_EQ(player().LineLength, 0.0f);
    EXPECT_EQ(Span(), 360.0f);
    c.close(*this);
    Run(0.6f);  // a card that shrinks away covers the hold area until it is gone
    EXPECT_FALSE(player().BtnPressed) << "pressed under the panel";
    EXPECT_EQ(player().LineLength, 0.0f);
    eng::Input::KeyUp(eng::KeyCode::Space);
    Frame();
    eng::Input::KeyDown(eng::KeyCode::Space);
    Frame();
    EXPECT_TRUE(player().BtnPressed);
    eng::Input::KeyUp(eng::KeyCode::Space);
    Frame();
    game_.reset();
    scene_.reset();
  }
}

// A panel that halts play lets go of a press held when it opens (a key, or a finger when the
// back key asks to quit): the ring is not drawn in under it and the line goes back to the avatar.
// After play goes on, the press still held does not count; the player presses again.
TEST_F(MainSceneTest, APanelThatHaltsPlayLetsGoOfTheHeldPress) {
  struct Case {
    const char* what;
    void (*hold)(bool down);
    void (*open)(MainSceneTest&);
    void (*close)(MainSceneTest&);
  } cases[] = {
      {"Space held, pause clicked",
       [](bool down) { down ? eng::Input::KeyDown(eng::KeyCode::Space) : eng::Input::KeyUp(eng::KeyCode::Space); },
       [](MainSceneTest& t) { ASSERT_TRUE(t.TapNamed("header.pause")); },
       [](MainSceneTest& t) { ASSERT_TRUE(t.TapNamed("pause.continue")); }},
      {"Space held, the back key asks to quit",
       [](bool down) { down ? eng::Input::KeyDown(eng::KeyCode::Space) : eng::Input::KeyUp(eng::KeyCode::Space); },
       [](MainSceneTest& t) { t.BackKey(); }, [](MainSceneTest& t) { t.BackKey(); }},
      {"finger held, the back key asks to quit",
       [](bool down) { down ? eng::Input::PointerDown({360, 900}) : eng::Input::PointerUp({360, 900}); },
       [](MainSceneTest& t) { t.BackKey(); }, [](MainSceneTest& t) { t.BackKey(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_TRUE(TapNamed("title.play"));
    Frame();
    c.hold(true);
    Run(0.7f);
    ASSERT_TRUE(player().BtnPressed);
    ASSERT_LT(Span(), 360.0f) << "the ring is being drawn in";
    c.open(*this);
    Frame();
    const float spanAtOpen = Span();
    Run(1.0f);
    EXPECT_FALSE(player().BtnPressed);
    EXPECT_EQ(Span(), spanAtOpen) << "drawn in under the panel";
    EXPECT_EQ(player().LineLength, 0.0f);
    EXPECT_EQ(phase(), SceneMain::eStage::game);
    c.close(*this);
    Run(0.6f);  // until a shrinking card has gone
    EXPECT_FALSE(player().BtnPressed) << "the press held across the panel";
    EXPECT_EQ(Span(), spanAtOpen);
    c.hold(false);
    Frame();
    c.hold(true);
    Run(0.7f);
    EXPECT_TRUE(player().BtnPressed);
    EXPECT_LT(Span(), spanAtOpen) << "play goes on";
    c.hold(false);
    Frame();
    game_.reset();
    scene_.reset();
  }
}

TEST_F(MainSceneTest, AnItemButtonUsesItsItemAndItsBarRunsDown) {
  ringsip::MainScene& m = Open(/*speedItems=*/1);
  ASSERT_TRUE(kit::UIInput::Tap(*scene_, "title.play"));
  Frame();
  EXPECT_TRUE(m.itemButtons[0]->gameObject().activeInHierarchy());
  EXPECT_FALSE(m.itemButtons[3]->gameObject().activeInHierarchy()) << "no bomb held";
  EXPECT_EQ(m.itemCounts[0]->text(), "1");
  EXPECT_FALSE(m.itemBars[0]->gameObject().activeInHierarchy());

  Touch(m.itemButtons[0]->transform().WorldMatrix().Translation());
  EXPECT_TRUE(m.refs.GamePanel->bUseSpeedItem);
  EXPECT_EQ(m.itemCounts[0]->text(), "0");
  EXPECT_TRUE(m.itemBars[0]->gameObject().activeInHierarchy());
  Run(11);
  EXPECT_NEAR(m.itemBars[0]->value(), 0.5f, 0.02f);
  // The button stays while the item is in force, and goes with it.
  EXPECT_TRUE(m.itemButtons[0]->gameObject().activeInHierarchy());
  Run(11.2f);
  EXPECT_FALSE(m.itemButtons[0]->gameObject().activeInHierarchy());
  EXPECT_FALSE(m.itemBars[0]->gameObject().activeInHierarchy());
}

TEST_F(MainSceneTest, TheStarsOfAResultComeOneAfterAnother) {
  ringsip::MainScene& m = Open();
  ASSERT_TRUE(kit::UIInput::Tap(*scene_, "title.play"));
  Frame();
  eng::Input::KeyDown(eng::KeyCode::Space);
  for (int i = 0; i < 600 && phase() == SceneMain::eStage::game; ++i) Frame();
  eng::Input::KeyUp(eng::KeyCode::Space);
  ASSERT_EQ(phase(), SceneMain::eStage::clear);
  ASSERT_EQ(m.refs.ResultPanel->m_starCount, 3);
  auto starsOn = [&] {
    int n = 0;
    for (eng::GameObject* s : m.refs.ResultPanel->StarList) n += s->activeSelf();
    return n;
  };
  // Growing in (0.5 s): no star yet; then one star, the next once it has landed, and so on.
  Run(0.45f);
  EXPECT_EQ(starsOn(), 0);
  Run(0.1f);
  EXPECT_EQ(starsOn(), 1);
  Run(0.34f);
  EXPECT_EQ(starsOn(), 2);
  Run(0.34f);
  EXPECT_EQ(starsOn(), 3);
  // The score has counted up to 30 two seconds after the panel opened.
  Run(1.5f);
  EXPECT_EQ(m.resultScore->text(), "30");
  // The run just cleared was kept: its replay is offered beside the reward.
  EXPECT_EQ(Tappable(), (std::vector<std::string>{"result.collection", "result.home", "result.video", "result.next",
                                                  "header.store", "header.menu", "result.replay"}));
}

TEST_F(MainSceneTest, EveryTextOnScreenComesFromTheStringTableOrIsANumber) {
  ringsip::MainScene& m = Open();
  // Every panel on screen at once, so that each label has been filled.
  for (eng::Component* panel :
       std::initializer_list<eng::Component*>{m.refs.GamePanel, m.refs.FailPanel, m.refs.ResultPanel, m.refs.PausePanel, m.refs.OptionPanel, m.refs.ExitPanel, m.popup,
                                              m.meta.store, m.meta.avatar, m.meta.avatarMsg, m.meta.collection})
    panel->gameObject().SetActive(true);
  Frame();
  std::vector<kit::Label*> labels;
  scene_->FindObjectsOfType(labels, /*includeInactive=*/true);
  ASSERT_FALSE(labels.empty());
  int fromTable = 0;
  for (kit::Label* l : labels) {
    const std::string& name = l->gameObject().name;
    if (auto* t = l->gameObject().GetComponent<GlobalTextScript>()) {
      if (!l->gameObject().activeInHierarchy()) continue;  // filled when first shown
      ++fromTable;
      EXPECT_FALSE(l->text().empty()) << name;
      EXPECT_EQ(l->text(), GlobalTextScript::ReplaceLineBreaks(LangManager::GetString(t->TextID))) << name;
      continue;
    }
    if (name == "Logo" || name == "LogoShadow") continue;  // the game's name
    // Numbers and the signs that go with them: a time's colon, the album's "12/100", a plus, a
    // times sign ("\xC3\x972", or a close button's cross), a decimal point ("\xC3\x971.2", an
    // avatar's speed) and the pop-up's "!" of what is short.
    std::string text = l->text();
    for (size_t at; (at = text.find("\xC3\x97")) != std::string::npos;) text.erase(at, 2);
    for (char c : text)
      EXPECT_TRUE((c >= '0' && c <= '9') || c == ':' || c == '/' || c == ' ' || c == '+' || c == '.' || c == '!')
          << name << ": " << l->text();
  }
  EXPECT_GT(fromTable, 0);
}

}  // namespace

// Every picture in the book is shown by something the main scene builds (a sprite of the
// interface or a look of the play field).
TEST_F(MainSceneTest, EveryPictureInTheBookIsShownBySomething) {
  Open(0, 100);
  std::set<int> shown;
  for (const auto& o : scene_->objects())
    for (const auto& c : o->components()) {
      if (auto* sprite = dynamic_cast<const kit::Sprite*>(c.get())) shown.insert(sprite->picture);
      if (auto* look = dynamic_cast<const ringsip::PictureLook*>(c.get())) shown.insert(look->picture);
      if (auto* look = dynamic_cast<const ringsip::AvatarLook*>(c.get())) shown.insert(look->picture);
    }
  // The local ad service registers the play arrow of its own cards when it first starts (an
  // earlier test in the same process may have started one); its cards are not the main scene's.
  // The game-service screens' medals and pager arrows are taken when those screens open (their own
  // tests check that every achievement's medal is in the book and on its row).
  std::set<std::string> drawnByServices = {"ad_play"};
  for (std::string_view n : ringsip::ServicePictureNames()) drawnByServices.insert(std::string(n));
  std::vector<std::string> unseen;
  for (int pic = 0; pic < kit::PictureCount(); ++pic) {
    const std::string name = kit::PictureName(pic);
    if (!shown.count(pic) && !drawnByServices.count(name)) unseen.push_back(name);
  }
  EXPECT_TRUE(unseen.empty()) << "in the book, never shown: " << ::testing::PrintToString(unseen);
}
