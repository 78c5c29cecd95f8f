#pragma once
// A small scene for the meta-game panels: the message pop-up, a header, the avatar panel with its
// twelve entries priced as the game prices them, the avatar suggestion, the album of a hundred
// entries over a saved list, and the store with its two tabs, over a fresh profile in a memory
// store, the shipped string tables, sounds, and a stand-in for the player line. Fixed 60 Hz frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "art/Pictures.h"
#include "core/BackKeyScript.h"
#include "core/IAvatarChange.h"
#include "core/LangManager.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "flow_test_support.h"
#include "gameplay_test_support.h"
#include "kit/Button.h"
#include "kit/Tween.h"
#include "kit/Label.h"
#include "kit/Sprite.h"
#include "kit/Toggle.h"
#include "kit/UIInput.h"
#include "core/GameReports.h"
#include "ui/AvatarItem.h"
#include "ui/CollectItem.h"
#include "ui/GrowShrinkTween.h"
#include "ui/IPanelHost.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/Popup.h"
#include "ui/UIStore.h"

namespace metatest {

constexpr float kStep = 1.0f / 60.0f;

// The player line as the avatar panel sees it: counts the switches and counts the change on the
// profile as the real one does.
struct PlayerStandIn : IAvatarChange {
  int changes = 0;
  int shownAvatar = 0;
  void AvataChange() override {
    ++changes;
    // Read before the profile is told, so shownAvatar keeps the selection that was in force when
    // the panel made the call.
    shownAvatar = UserInfo::Manager->MineObjectID;
    UserInfo::Manager->AvataChange();
  }
};

// The main scene controller as the store sees it: counts the refreshes of the wallet's displays.
struct WalletStandIn : IPanelHost {
  int coinGem = 0, items = 0;
  void UpdateUserCoinGem() override { ++coinGem; }
  void UpdateUserItem() override { ++items; }
  void GameStart() override {}
  void GameRestart() override {}
  void GameContinue() override {}
  void NextStage() override {}
  void GoHome() override {}
  void ShowOption() override {}
  // A fixed answer: the store finds itself on the title screen in every test, whatever was called
  // before.
  eStage Phase() const override { return eStage::title; }
};

// The services as the panels see them: the purchase and avatar reports written down, and the
// rewarded videos asked for kept, to be answered by the test.
struct ReportsStandIn : IGameReports {
  std::vector<std::string> events;
  // Callbacks are only stored, never called or removed here. The test calls an entry with true or
  // false itself, and entry 0 stays the first request.
  std::vector<std::function<void(bool)>> videos;
  bool canShowVideos = true;
  void ItemBuy(int index) override { events.push_back("buy_item index=" + std::to_string(index)); }
  void AvatarUse(int index) override { events.push_back("use_avatar index=" + std::to_string(index)); }
  bool ShowRewardedVideo(std::function<void(bool)> onFinished) override {
    // A refused request drops its callback, so the size of videos counts accepted requests only.
    if (!canShowVideos) return false;
    videos.push_back(std::move(onFinished));
    return true;
  }
};

class MetaPanelsTest : public ::testing::Test {
 protected:
  // The old root is copied in the initializer list, before the body replaces it; the destructor
  // needs it.
  MetaPanelsTest() : savedRoot_(eng::Resources::Root()) {
    eng::Resources::SetRoot(RINGSIP_SOURCE_ASSETS);
    // A fixed starting moment keeps anything that depends on the date the same on every run.
    clock = std::make_shared<eng::ManualClock>(eng::DateTime{2024, 6, 1, 12, 0, 0}, 2 * 3600);
    eng::Clock::Set(clock);
    eng::Time::Reset();
    SmartPlayerPrefs::Init();
    ProgramDefine::Init();
    UserInfo::Init();
    // The language is chosen before Init runs, and the choice is cleared again in the destructor.
    LangManager::RunNationCode = eNATIONCODE::EN;
    LangManager::Init();
    ringsip::RegisterGamePictures();
    // The global now points at a member of this fixture, so the earlier reports must be put back
    // before the fixture goes.
    previousReports_ = UseGameReports(&reports);
    sound = std::make_unique<gametest::SoundRig>(scene);
    {
      eng::Scene::BuildScope build(scene);
      base = scene.CreateObject("SceneMain");
      BuildHeader();
      BuildStore();
      BuildAvatar();
      // BuildStore ran while avatar was still null and copied that null, so the link is made again
      // here. BuildPopup repairs the store's popup link in the same way.
      store->AvatarPanel = avatar;
      BuildSuggestion();
      BuildCollection();
      BuildPopup();
    }
    BackKeyScript::GetManager()->SetBack(base, true);
    // The pop-up is absent from this list because BuildPopup has already switched it off.
    for (PanelInterface* p : std::initializer_list<PanelInterface*>{store, avatar, suggestion, album}) p->HideNormal();
    header->Show();
    // Calls the scene directly instead of Frames, so the test body starts with the manual clock
    // still at exactly 12:00:00.
    scene.Frame(kStep);
  }
  // The body runs before any member is destroyed, so the globals let go of reports and clock while
  // both still exist.
  ~MetaPanelsTest() override {
    UseGameReports(previousReports_);
    // A test may end with the game paused; the flag is global and would carry over into the next
    // one.
    ProgramDefine::bGamePause = false;
    LangManager::RunNationCode.reset();
    LangManager::ResetForTests();
    eng::Clock::Set(nullptr);
    eng::Resources::SetRoot(savedRoot_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(kStep);
      scene.Frame(kStep);
    }
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kStep + 0.5f)); }
  static bool Shown(const eng::Component* c) { return c->gameObject().activeSelf(); }
  UserInfo& user() const { return *UserInfo::Manager; }
  eng::GameObject* Top() const { return BackKeyScript::GetManager()->nowBackObject; }
  std::string PopupText() const { return Shown(popup) ? popup->Msg->text() : std::string(); }
  static std::string Text(eStringIndex id) { return std::string(LangManager::GetString(id)); }
  // The analytics events sent so far, as "name index=N".
  const std::vector<std::string>& Events() const { return reports.events; }
  // The last of them; "(no event)" when none was sent, so that a missing event fails the
  // comparison instead of reading past an empty list.
  std::string LastEvent() const { return reports.events.empty() ? "(no event)" : reports.events.back(); }

  // Declared first, so it is constructed before the other members and destroyed after them.
  coretest::FoundationEnv env;
  std::shared_ptr<eng::ManualClock> clock;
  eng::Scene scene;
  std::unique_ptr<gametest::SoundRig> sound;
  flowtest::SoundCounter sounds;
  ReportsStandIn reports;
  PlayerStandIn player;
  WalletStandIn wallet;

  eng::GameObject* base = nullptr;
  PanelCommon* header = nullptr;
  Popup* popup = nullptr;
  PanelAvatar* avatar = nullptr;
  PanelAvatarUseMsg* suggestion = nullptr;
  PanelCollection* album = nullptr;
  // The album holds the address of this list, so a test can fill it directly; it starts empty.
  std::vector<int> saved;  // the collectible manager's saved list
  UIStore* store = nullptr;

 protected:
  // Places go seven to a row, 100 units apart: the button counted as 8 lands at x = 100, y = 100.
  kit::Button* MakeButton(const std::string& name, eng::GameObject* parent) {
    eng::GameObject* o = scene.CreateObject(name, parent);
    // Each button on a place of its own, so that none covers another.
    o->transform.localPosition = {100.0f * static_cast<float>(buttons_ % 7), 100.0f * static_cast<float>(buttons_ / 7), 0};
    // Counted over all panels and never reset, so the buttons of a second store get new places
    // too.
    ++buttons_;
    auto* b = o->AddComponent<kit::Button>();
    b->name = name;
    // On the 100-unit grid this leaves a gap of 4 units between neighbours.
    b->size = {96, 96};
    return b;
  }
  kit::Label* MakeLabel(const std::string& name, eng::GameObject* parent) {
    return scene.CreateObject(name, parent)->AddComponent<kit::Label>();
  }

  void BuildHeader() {
    eng::GameObject* o = scene.CreateObject("PanelCommon");
    header = o->AddComponent<PanelCommon>();
    header->Coin = MakeLabel("Coin", o);
    header->CoinTween = header->Coin->gameObject().AddComponent<kit::TweenScale>();
    header->Gem = MakeLabel("Gem", o);
    header->GemTween = header->Gem->gameObject().AddComponent<kit::TweenScale>();
    for (size_t i = 0; i < header->Jackpot.size(); ++i) {
      header->Jackpot[i] = scene.CreateObject("Letter" + std::to_string(i), o);
      header->JackpotTween[i] = header->Jackpot[i]->AddComponent<kit::TweenScale>();
    }
    header->PauseBtn = &MakeButton("header.pause", o)->gameObject();
    header->BtnMenu = MakeButton("header.menu", o);
    header->TwScale = scene.CreateObject("DropMenu", o)->AddComponent<kit::TweenScale>();
  }

  void BuildPopup() {
    eng::GameObject* o = scene.CreateObject("Popup");
    o->AddComponent<GrowShrinkTween>();
    popup = o->AddComponent<Popup>();
    popup->Msg = MakeLabel("Msg", o);
    popup->BtnClose = MakeButton("popup.close", o);
    o->SetActive(false);
    // Needs the avatar panel and the store to exist, which is why the pop-up is built last.
    avatar->popup = popup;
    store->popup = popup;
  }

  void BuildAvatar() {
    eng::GameObject* o = scene.CreateObject("PanelAvatar");
    // The tween goes on ahead of the panel, as for the pop-up, suggestion, album and store, so it
    // is already on the object when the panel arrives.
    o->AddComponent<GrowShrinkTween>();
    avatar = o->AddComponent<PanelAvatar>();
    avatar->BtnClose = MakeButton("avatar.close", o);
    for (int i = 0; i < UserInfo::AvatarMax; ++i) {
      eng::GameObject* e = scene.CreateObject("Entry" + std::to_string(i), o);
      auto* item = e->AddComponent<AvatarItem>();
      item->ID = i;
      // Taken from the game's own table, which must have at least AvatarMax rows since the index
      // is not checked.
      item->m_eMoney = AvatarItem::Prices[static_cast<size_t>(i)].money;
      item->Price = AvatarItem::Prices[static_cast<size_t>(i)].amount;
      item->Btn = MakeButton("avatar.item" + std::to_string(i), e);
      item->objNonhasItem = scene.CreateObject("NotOwned", e);
      item->objHasItem = scene.CreateObject("Owned", e);
      // Each label hangs under the object for its own state, so switching that object off takes
      // the label with it.
      item->lblPrice = MakeLabel("Price", item->objNonhasItem);
      item->lblUse = MakeLabel("Use", item->objHasItem);
      // Pushed in order of ID, so AvatarList[i] is the entry with ID i.
      avatar->AvatarList.push_back(item);
    }
    avatar->KeyPlayer = &player;
    avatar->CommonPanel = header;
  }

  void BuildSuggestion() {
    eng::GameObject* o = scene.CreateObject("PanelAvatarUseMsg");
    o->AddComponent<GrowShrinkTween>();
    suggestion = o->AddComponent<PanelAvatarUseMsg>();
    suggestion->BtnClose = MakeButton("avatarmsg.close", o);
    suggestion->BtnGo = MakeButton("avatarmsg.go", o);
    suggestion->AvatarPanel = avatar;
  }

  void BuildCollection() {
    eng::GameObject* o = scene.CreateObject("PanelCollection");
    o->AddComponent<GrowShrinkTween>();
    album = o->AddComponent<PanelCollection>();
    album->lblCount = MakeLabel("Count", o);
    album->BtnClose = MakeButton("collection.close", o);
    album->SaveResList = &saved;
    for (int i = 0; i < 100; ++i) {
      auto* sp = scene.CreateObject("Entry" + std::to_string(i), o)->AddComponent<kit::Sprite>();
      // Set before CollectItem is added, so the item meets a sprite that already has its picture.
      sp->SetPictureName("collect_locked");  // the locked look the scene gives
      album->CollectList.push_back(sp->gameObject().AddComponent<CollectItem>());
    }
  }

  // A store as the scene makes it; a second one stands for the store of a program started again.
  UIStore* BuildStore() {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("UIStore");
    o->AddComponent<GrowShrinkTween>();
    store = o->AddComponent<UIStore>();
    const char* tabs[2] = {"store.tab_item", "store.tab_bonus"};
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* to = scene.CreateObject(tabs[i], o);
      to->transform.localPosition = {-200.0f - 100.0f * static_cast<float>(i), 0, 0};
      auto* t = to->AddComponent<kit::Toggle>();
      t->size = {96, 96};
      t->name = tabs[i];
      t->group = 7;
      t->startsActive = i == 0;
      store->ToggleGroup.push_back(t);
      store->TabPages[static_cast<size_t>(i)] = scene.CreateObject(std::string("Page") + tabs[i], o);
    }
    for (int i = 0; i < 4; ++i) store->BtnItem[static_cast<size_t>(i)] = MakeButton("store.buy" + std::to_string(i), store->TabPages[0]);
    const char* bonus[3] = {"store.gems", "store.video", "store.set"};
    for (int i = 0; i < 3; ++i) store->BtnBonus[static_cast<size_t>(i)] = MakeButton(bonus[i], store->TabPages[1]);
    store->BonusLabels[0] = MakeLabel("ExchangeGems", store->TabPages[1]);
    store->BonusLabels[1] = MakeLabel("VideoGems", store->TabPages[1]);
    store->lblTimeLimit = MakeLabel("TimeLimit", store->TabPages[1]);
    store->VideoReady = scene.CreateObject("VideoReady", store->TabPages[1]);
    store->VideoWaiting = scene.CreateObject("VideoWaiting", store->TabPages[1]);
    store->BtnAvatar = MakeButton("store.avatar", o);
    store->BtnClose = MakeButton("store.close", o);
    store->SM = &wallet;
    store->AvatarPanel = avatar;
    store->popup = popup;
    return store;
  }

 private:

  std::string savedRoot_;
  IGameReports* previousReports_ = nullptr;
  int buttons_ = 0;
};

}  // namespace metatest
