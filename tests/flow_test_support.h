/*
 * Builds the whole main scene in code and drives it frame by frame, so a test can play a stage and
 * watch the panels react. The fixture comes first: it prepares the managers, the string table, the
 * clock and the static flags. The test then writes its stage files and creates the scene struct,
 * which makes the controller, the play field and the panels and hands their pointers to the
 * controller in one record. After the first frame, the helpers advance time, tap buttons, press
 * the back key or hold the play button. Input, the sound listener, the flags and the user record
 * are static state, so two scenes alive together would share them.
 */
#pragma once
// Small scenes for the tests of the game flow and the panels: the main scene as the scene
// builder makes it (controller, stage objects, player line without a straw, reward objects,
// scenery, title, HUD, fail and result panels, the common header with the pause, options and exit
// panels, sounds), with stage files in a temporary assets
// folder, plus helpers for fixed-step frames, sound counting and button taps.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "scene/MainScene.h"
#include "scene/PlayFieldBuilder.h"
#include "assets_test_support.h"
#include "core/GlobalData.h"
#include "core/GlobalTextScript.h"
#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "daily_test_support.h"
#include "engine/Audio.h"
#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "flow/SceneMain.h"
#include "flow/StageTape.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "kit/Sprite.h"
#include "kit/Tween.h"
#include "stage/CollectionMgr.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "stage/StageMgr.h"
#include "stage/World.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelFail.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelPause.h"
#include "ui/PanelRating.h"
#include "ui/Popup.h"
#include "ui/AvatarItem.h"
#include "ui/CollectItem.h"
#include "kit/Toggle.h"
#include "ui/RandomGiftBox.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/UIStore.h"

namespace flowtest {

// One sixtieth has no exact float value, so seconds / kStep can land just below a whole number.
// Run adds 0.5 before the cast for that reason: 1 second gives 60 frames, not 59.
constexpr float kStep = 1.0f / 60.0f;

// Zero or a negative n runs no frame at all.
inline void Frames(eng::Scene& scene, int n) {
  for (int i = 0; i < n; ++i) scene.Frame(kStep);
}
// Frames for `seconds` of game time at the fixed step.
inline void Run(eng::Scene& scene, float seconds) { Frames(scene, static_cast<int>(seconds / kStep + 0.5f)); }

// A tap on a button: press and release over it.
inline void Tap(kit::Button* b) {
  // A fatal assertion returns from this helper and not from the test that called it, so the test
  // goes on after a null button with the failure recorded.
  ASSERT_NE(b, nullptr);
  // Press and release go straight to the button, with no frame and no pointer input between them.
  // Effects that need a frame show up after the next Frames or Run.
  b->Press();
  b->Release(true);
}

// One back-key press in the next frame.
inline void BackKey(eng::Scene& scene) {
  // Starting a new input step first drops the key changes of the step before, so the frame below
  // sees just this press as new.
  eng::Input::BeginFrame();
  eng::Input::KeyDown(eng::KeyCode::Back);
  scene.Frame(kStep);
  // The key is let go after the frame, in an input step of its own. Without the release the key
  // would stay held, and a second call would not be a fresh press.
  eng::Input::BeginFrame();
  eng::Input::KeyUp(eng::KeyCode::Back);
}

// Counts the sound effects started, by eSound index (the source's place in the sound manager's
// list), for its lifetime.
class SoundCounter {
 public:
  // The listener keeps this object's address, so the counter has to stay where it is while sounds
  // play. Sounds started before this point are not counted.
  SoundCounter() { eng::AudioSource::SetPlayListener(&OnPlay, this); }
  // Unhooks the callback so that a sound started later does not write into a destroyed vector.
  ~SoundCounter() { eng::AudioSource::SetPlayListener(nullptr, nullptr); }
  // A copy would not be the object the listener points to, and its destructor would take the
  // listener away from the original.
  SoundCounter(const SoundCounter&) = delete;
  SoundCounter& operator=(const SoundCounter&) = delete;
  int Count(int index) const {
    int n = 0;
    // The comparison adds 1 or 0: with played holding 0, 3, 0, Count(0) is 2 and Count(3) is 1.
    for (int p : played) n += p == index;
    return n;
  }
  // Relies on the enum's values being the places in SoundList. A list in another order would make
  // this count the wrong sound.
  int Count(eSound s) const { return Count(static_cast<int>(s)); }
  int Clicks() const { return Count(0); }
  // Forgets what has been heard so far and keeps listening, so a test can count from the middle of
  // a scene.
  void Clear() { played.clear(); }
  // Indices in the order the sounds started, so a test can check the sequence as well as the
  // number.
  std::vector<int> played;

 private:
  // Static because the listener is a plain function pointer; the counter itself comes back through
  // user.
  static void OnPlay(const eng::AudioSource& src, void* user) {
    // Without a sound manager there is no list to look the source up in, so the sound goes
    // uncounted.
    if (!SoundManager::Manager) return;
    const auto& list = SoundManager::Manager->SoundList;
    // Sources are matched by address. One that is not in the list leaves no entry.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == &src) static_cast<SoundCounter*>(user)->played.push_back(static_cast<int>(i));
  }
};

// A stage line: type, time limit, rings and the arcs of ring line 0 ("2_2L0D2S0A_...", or empty).
inline std::string StageLine(int rolls, int playTime = 0, const std::string& line0 = "", int type = 0) {
  // One ring line is declared when arcs are given, none otherwise. The number of commas stays the
  // same either way, so later fields keep their places: StageLine(3, 20) gives
  // "0,20,,3,FF0000,00FF00,0000FF,0,,,,0".
  const int enemyMax = line0.empty() ? 0 : 1;
  return std::to_string(type) + "," + std::to_string(playTime) + ",," + std::to_string(rolls) +
         ",FF0000,00FF00,0000FF," + std::to_string(enemyMax) + "," + line0 + ",,,0";
}

// The main scene: the gameplay objects as the play-field builder makes them (with a straw, sounds
// and contacts), the controller created before them, and the title, HUD, fail and result panels,
// the common header and the pause, options and exit panels.
// Stage files must be in place before it is built; the controller's creation runs the global
// start-up, which here includes localisation and sound.
struct MainScene {
  // Held by reference, so the scene must outlive this struct. The pointers below lead to objects
  // made through the scene, and nothing here deletes them.
  eng::Scene& scene;
  ringsip::PlayField field;
  SceneMain* main = nullptr;
  // What Wire returned. A test that alters the references reads it to see whether the controller
  // accepted them.
  bool wired = false;
  StageMgr* stage = nullptr;
  Player* player = nullptr;
  eng::Camera* camera = nullptr;

  PanelTitle* title = nullptr;
  kit::Button* playBtn = nullptr;
  kit::Button* settingBtn = nullptr;

  PanelGame* hud = nullptr;
  // The same buttons as on the HUD's item objects, index for index, kept here so a test can tap
  // them.
  std::array<kit::Button*, 4> itemBtns{};

  PanelFail* fail = nullptr;
  GrowShrinkTween* failTween = nullptr;

  PanelResult* result = nullptr;
  std::array<eng::GameObject*, 3> stars{};
  std::array<kit::TweenScale*, 3> starTweens{};

  PanelCommon* header = nullptr;
  kit::Button* pauseBtn = nullptr;  // on header->PauseBtn
  std::array<eng::GameObject*, 7> letters{};

  PanelPause* pause = nullptr;
  kit::Label* pauseLevel = nullptr;

  UIOption* option = nullptr;
  UIExitGame* exit = nullptr;

  // The meta-game's panels, plain (BuildMeta).
  UIStore* store = nullptr;
  PanelCollection* collection = nullptr;
  PanelAvatar* avatar = nullptr;
  PanelAvatarUseMsg* avatarMsg = nullptr;
  PanelDaily* daily = nullptr;
  PanelJackpot* jackpot = nullptr;
  PanelRating* rating = nullptr;
  RandomGiftBox* giftBox = nullptr;  // on the HUD
  Popup* popup = nullptr;  // the message the store and the avatars share

  // The replays' tape with its mark and bare buttons.
  StageTape* tape = nullptr;

  static ringsip::PlayFieldConfig Config() {
    ringsip::PlayFieldConfig c;
    c.soundSampleRate = 8000;
    c.markerCount = 3;
    c.collectibles = 5;
    return c;
  }

  // `alter` may take references out of the record before it is handed over.
  explicit MainScene(eng::Scene& s, void (*alter)(SceneRefs&) = nullptr) : scene(s) {
    // Has to come before the controller, whose creation sets off the global start-up.
    dailytest::MetaGameSettled();
    // Lives until the constructor returns, so the building and the wiring both happen inside this
    // one scope.
    eng::Scene::BuildScope build(scene);
    // The controller first: its creation comes before every other object's.
    main = scene.CreateObject("SceneMain")->AddComponent<SceneMain>();
    // Filled before the panels, because the collection panel takes the address of a list inside
    // it.
    field = ringsip::BuildPlayField(scene, Config());
    stage = field.stageMgr;
    player = field.player;
    camera = scene.CreateObject("CollectCamera")->AddComponent<eng::Camera>();
    // The order of these calls matters where one part uses another: the result panel copies the
    // camera made above, the gift box is created below the HUD, and the tape hangs its buttons on
    // the result and title panels. Moving a call ahead of what it uses would copy or dereference a
    // null pointer.
    BuildTitle();
    BuildHud();
    BuildFail();
    BuildResult();
    BuildHeader();
    BuildPause();
    BuildOption();
    BuildExit();
    BuildMeta();
    BuildMetaA();
    BuildTape();

    // Copies the members as they are now, so it has to follow the last Build call.
    SceneRefs refs = Refs();
    ringsip::LinkPanels(refs);
    // Runs after the panels are linked to each other, so a reference removed here is missing for
    // Wire but was present for LinkPanels. Being a plain function pointer, alter accepts a lambda
    // only if it captures nothing.
    if (alter) alter(refs);
    wired = main->Wire(refs);
    // With altered references a refusal may be just what the test wants, so the check is left to
    // the test.
    if (!alter) {
      EXPECT_TRUE(wired);
    }
  }

  // The controller's references as the scene's builder hands them over.
  SceneRefs Refs() const {
    SceneRefs r;
    // The cast assigns just the stage part of the record; the panels and the camera are filled in
    // below.
    static_cast<StageRefs&>(r) = ringsip::StageRefsOf(field);
    r.CollectCamera = camera;
    r.TitlePanel = title;
    r.GamePanel = hud;
    r.FailPanel = fail;
    r.ResultPanel = result;
    r.ExitPanel = exit;
    r.OptionPanel = option;
    r.PausePanel = pause;
    r.CommonPanel = header;
    r.StorePanel = store;
    r.CollectPanel = collection;
    r.AvatarPanel = avatar;
    r.AvatarUseMsgPanel = avatarMsg;
    r.DailyPanel = daily;
    r.JackpotPanel = jackpot;
    r.RatingPanel = rating;
    r.Tape = tape;
    r.GiftBox = giftBox;
    return r;
  }

  void BuildTape() {
    tape = scene.CreateObject("StageTape")->AddComponent<StageTape>();
    tape->Mark = scene.CreateObject("ReplayMark");
    // The end button sits on the mark's own object, while the other two get objects of their own
    // below their panels.
    tape->EndButton = tape->Mark->AddComponent<kit::Button>();
    tape->ResultButton = scene.CreateObject("ResultReplay", &result->gameObject())->AddComponent<kit::Button>();
    tape->TitleButton = scene.CreateObject("TitleReplay", &title->gameObject())->AddComponent<kit::Button>();
  }


  // A part of a panel: an object below `parent` with one component.
  template <class T>
  T* Part(eng::GameObject* parent, const std::string& name) {
    return scene.CreateObject(name, parent)->template AddComponent<T>();
  }
  // For parts that a panel holds as plain objects, without a component to point to.
  eng::GameObject* Node(eng::GameObject* parent, const std::string& name) { return scene.CreateObject(name, parent); }

  // The meta-game's panels with every part the builder gives them, but plain: no looks, no texts.
  void BuildMeta() {
    // Made first, because both the store and the avatar panel copy this pointer further down.
    eng::GameObject* o = scene.CreateObject("Popup");
    popup = o->AddComponent<Popup>();
    o->SetActive(false);

    o = scene.CreateObject("UIStore");
    store = o->AddComponent<UIStore>();
    // One index stands for one tab: its toggle, its page and its bonus label. The toggles are
    // appended, while the other two go into slots that already exist.
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i);
      store->ToggleGroup.push_back(Part<kit::Toggle>(o, "Tab" + n));
      store->TabPages[static_cast<size_t>(i)] = Node(o, "Page" + n);
      store->BonusLabels[static_cast<size_t>(i)] = Part<kit::Label>(o, "Bonus" + n);
    }
    store->lblTimeLimit = Part<kit::Label>(o, "Wait");
    store->VideoReady = Node(o, "VideoReady");
    store->VideoWaiting = Node(o, "VideoWaiting");
    // The count comes from the panel's own array, so the loop follows if its size changes.
    for (size_t i = 0; i < store->BtnItem.size(); ++i) store->BtnItem[i] = Part<kit::Button>(o, "Item" + std::to_string(i));
    for (size_t i = 0; i < store->BtnBonus.size(); ++i)
      store->BtnBonus[i] = Part<kit::Button>(o, "BonusBtn" + std::to_string(i));
    store->BtnAvatar = Part<kit::Button>(o, "Avatar");
    store->BtnClose = Part<kit::Button>(o, "Close");
    store->popup = popup;

    o = scene.CreateObject("PanelCollection");
    collection = o->AddComponent<PanelCollection>();
    collection->lblCount = Part<kit::Label>(o, "Count");
    for (int i = 0; i < PanelCollection::EntryCount; ++i)
      collection->CollectList.push_back(Part<CollectItem>(o, "Entry" + std::to_string(i)));
    // A pointer to the play field's own list and not a copy, so the panel reads what the field
    // holds at that moment.
    collection->SaveResList = &field.collection->SaveResList;
    collection->BtnClose = Part<kit::Button>(o, "Close");

    o = scene.CreateObject("PanelAvatar");
    avatar = o->AddComponent<PanelAvatar>();
    for (int i = 0; i < UserInfo::AvatarMax; ++i) avatar->AvatarList.push_back(Part<AvatarItem>(o, "Entry" + std::to_string(i)));
    avatar->popup = popup;
    avatar->BtnClose = Part<kit::Button>(o, "Close");
    // Set here and not with the store's other parts, since the avatar panel did not exist yet at
    // that point.
    store->AvatarPanel = avatar;

    o = scene.CreateObject("PanelAvatarUseMsg");
    avatarMsg = o->AddComponent<PanelAvatarUseMsg>();
    avatarMsg->BtnGo = Part<kit::Button>(o, "Go");
    avatarMsg->BtnClose = Part<kit::Button>(o, "Close");
    avatarMsg->AvatarPanel = avatar;
  }

  // The scene's start (its first frame).
  void Start() { scene.Frame(kStep); }

  // The daily reward, the jackpot, the rating prompt and the gift box, plain as the others.
  void BuildMetaA() {
    eng::GameObject* o = scene.CreateObject("PanelDaily");
    daily = o->AddComponent<PanelDaily>();
    // The three lists grow together, so the same index means the same day in each, counting from
    // 0.
    for (int i = 0; i < PanelDaily::RewardDays; ++i) {
      const std::string n = std::to_string(i);
      daily->m_checkOns.push_back(Node(o, "Check" + n));
      // The panel keeps the button's object here, not the button component, hence the step back
      // from the component to its object.
      daily->m_RewardBtns.push_back(&Part<kit::Button>(o, "Video" + n)->gameObject());
      daily->NameLabels.push_back(Part<kit::Label>(o, "Name" + n));
    }
    daily->BtnClose = Part<kit::Button>(o, "Close");

    o = scene.CreateObject("PanelJackpot");
    jackpot = o->AddComponent<PanelJackpot>();
    jackpot->JewelEffect = Node(o, "Jewels");
    jackpot->JackpotText = Node(o, "Title");
    for (int i = 0; i < PanelJackpot::RevealedTexts; ++i) jackpot->HideTextList.push_back(Node(o, "Text" + std::to_string(i)));
    jackpot->JackpotTextTween = jackpot->JackpotText->AddComponent<kit::TweenScale>();
    // Switched off so that the title does not start scaling in the first frame.
    jackpot->JackpotTextTween->SetEnabled(false);
    jackpot->ReturnButton = &Part<kit::Button>(o, "Return")->gameObject();

    o = scene.CreateObject("PanelRating");
    rating = o->AddComponent<PanelRating>();
    rating->BtnRate = Part<kit::Button>(o, "Rate");
    rating->BtnLater = Part<kit::Button>(o, "Later");

    // Created below the HUD, so BuildHud must have run.
    o = scene.CreateObject("GiftBox", &hud->gameObject());
    giftBox = o->AddComponent<RandomGiftBox>();
    giftBox->Spr = Part<kit::Sprite>(o, "Box");
    // The fade and the button share the sprite's object: what fades is also what is tapped.
    giftBox->TwAlpha = giftBox->Spr->gameObject().AddComponent<kit::TweenAlpha>();
    giftBox->TwAlpha->SetEnabled(false);
    giftBox->BtnBox = giftBox->Spr->gameObject().AddComponent<kit::Button>();
    giftBox->NoticeWnd = Node(o, "Notice");
    giftBox->BtnVideo = Part<kit::Button>(giftBox->NoticeWnd, "Video");
    giftBox->BtnClose = Part<kit::Button>(giftBox->NoticeWnd, "Close");
    for (int i = 0; i < RandomGiftBox::RewardKinds; ++i) giftBox->TextList.push_back(Node(giftBox->NoticeWnd, "Text" + std::to_string(i)));
    // The notice is switched off by itself and then the whole box, so the box starts hidden with
    // its notice closed.
    giftBox->NoticeWnd->SetActive(false);
    o->SetActive(false);
  }

  void BuildTitle() {
    eng::GameObject* o = scene.CreateObject("PanelTitle");
    title = o->AddComponent<PanelTitle>();
    playBtn = scene.CreateObject("PlayBtn", o)->AddComponent<kit::Button>();
    // This names the button component; its object keeps the name PlayBtn.
    playBtn->name = "title.play";
    title->BtnPlay = playBtn;
    settingBtn = scene.CreateObject("SettingBtn", o)->AddComponent<kit::Button>();
    settingBtn->name = "title.option";
    title->BtnSetting = settingBtn;
  }

  void BuildHud() {
    eng::GameObject* o = scene.CreateObject("PanelGame");
    hud = o->AddComponent<PanelGame>();
    hud->objTime = scene.CreateObject("Time", o);
    hud->twScTime = hud->objTime->AddComponent<kit::TweenScale>();
    // Grows from nothing over 0.25 seconds, which is 15 frames at the fixed step. The countdown
    // starts from the callback at its end, so a test must run past that time before expecting it.
    hud->twScTime->from = {0, 0, 1};
    hud->twScTime->duration = 0.25f;
    hud->twScTime->SetEnabled(false);
    // The lambda captures this struct, so the struct must stay in place and alive while the scene
    // runs frames. A copy of it would still leave the callback with the original.
    hud->twScTime->onFinished = [this] { hud->CountStart(); };  // as the scene wires it
    eng::GameObject* lbl = scene.CreateObject("TimeLabel", hud->objTime);
    hud->lblTimeLimit = lbl->AddComponent<kit::Label>();
    hud->twScLimit = lbl->AddComponent<kit::TweenScale>();
    hud->twScLimit->to = {1.2f, 1.2f, 1};
    hud->twScLimit->SetEnabled(false);
    eng::GameObject* badge = scene.CreateObject("Badge", o);
    hud->spLevel = badge->AddComponent<kit::Sprite>();
    // The badge has two tweens that follow each other: it first grows from zero scale, and the end
    // of that calls SetTweenAlpha. The alpha tween set up below goes from 1 to 0.
    hud->twScLevel = badge->AddComponent<kit::TweenScale>();
    hud->twScLevel->from = {0, 0, 1};
    hud->twScLevel->SetEnabled(false);
    hud->twScLevel->onFinished = [this] { hud->SetTweenAlpha(); };
    hud->twApLevel = badge->AddComponent<kit::TweenAlpha>();
    hud->twApLevel->from = 1;
    hud->twApLevel->to = 0;
    hud->twApLevel->SetEnabled(false);
    hud->lblLevelNum = scene.CreateObject("LevelNum", badge)->AddComponent<kit::Label>();
    // Index i means the same item in each array: its object, button, tween and count label.
    for (size_t i = 0; i < 4; ++i) {
      eng::GameObject* b = scene.CreateObject("Item" + std::to_string(i), o);
      itemBtns[i] = b->AddComponent<kit::Button>();
      hud->objIconBtns[i] = b;
      hud->ItemTweener[i] = b->AddComponent<kit::TweenScale>();
      hud->ItemTweener[i]->SetEnabled(false);
      hud->lblItemCntArray[i] = scene.CreateObject("Count", b)->AddComponent<kit::Label>();
    }
    for (size_t i = 0; i < 3; ++i) {
      eng::GameObject* v = scene.CreateObject("View" + std::to_string(i), o);
      // The views start hidden; each progress bar is a child of its view.
      v->SetActive(false);
      hud->ViewTimeLimitList.push_back(v);
      hud->ProgressBarArray[i] = scene.CreateObject("Bar", v)->AddComponent<kit::ProgressBar>();
    }
  }

  void BuildFail() {
    eng::GameObject* o = scene.CreateObject("PanelFail");
    // Kept in failTween for the tests; the panel is given no pointer to it here.
    failTween = o->AddComponent<GrowShrinkTween>();
    fail = o->AddComponent<PanelFail>();
    fail->BtnContinue = scene.CreateObject("Continue", o)->AddComponent<kit::Button>();
    fail->BtnRetry = scene.CreateObject("Retry", o)->AddComponent<kit::Button>();
    fail->BtnHome = scene.CreateObject("Home", o)->AddComponent<kit::Button>();
    eng::GameObject* heading = scene.CreateObject("Heading", o);
    heading->AddComponent<kit::Label>();
    fail->Heading = heading->AddComponent<GlobalTextScript>();
    // Chooses the heading by string index. In the fixture's table string n reads "s" followed by
    // n, so a test can tell which string is shown.
    fail->Heading->TextID = static_cast<int>(eStringIndex::Fail);
    fail->IconHit = scene.CreateObject("IconHit", o);
    fail->IconTimeOver = scene.CreateObject("IconTimeOver", o);
  }

  void BuildResult() {
    eng::GameObject* o = scene.CreateObject("PanelResult");
    o->AddComponent<GrowShrinkTween>();
    result = o->AddComponent<PanelResult>();
    // The same camera that goes into the controller's record, so panel and controller work on one
    // object.
    result->CollectCamera = camera;
    result->NowScoreNum = scene.CreateObject("Score", o)->AddComponent<kit::Label>();
    result->BestScoreNum = scene.CreateObject("Best", o)->AddComponent<kit::Label>();
    // Star and tween share an index across the panel's lists and this struct's arrays. Each star
    // grows from zero scale in 0.25 seconds, or 15 frames, once its tween is switched on.
    for (size_t i = 0; i < 3; ++i) {
      stars[i] = scene.CreateObject("Star" + std::to_string(i), o);
      starTweens[i] = stars[i]->AddComponent<kit::TweenScale>();
      starTweens[i]->from = {0, 0, 1};
      starTweens[i]->duration = 0.25f;
      starTweens[i]->SetEnabled(false);
      result->StarList.push_back(stars[i]);
      result->TwStarList.push_back(starTweens[i]);
    }
    result->BtnNext = scene.CreateObject("Next", o)->AddComponent<kit::Button>();
    result->BtnHome = scene.CreateObject("Home", o)->AddComponent<kit::Button>();
    result->ADView = scene.CreateObject("Video", o);
    // The video button is on the ADView object itself, with the gem count as a child of it.
    result->ADView->AddComponent<kit::Button>()->name = "result.video";
    result->ADViewGems = scene.CreateObject("Gems", result->ADView)->AddComponent<kit::Label>();
    result->StageTitle = scene.CreateObject("Heading", o)->AddComponent<kit::Label>();
    eng::GameObject* caption = scene.CreateObject("RewardCaption", o);
    caption->AddComponent<kit::Label>();
    result->RewardCaption = caption->AddComponent<GlobalTextScript>();
    result->BestCaption = scene.CreateObject("BestCaption", o);
    result->NewBestMark = scene.CreateObject("NewBest", o);
    result->TwNewBest = result->NewBestMark->AddComponent<kit::TweenScale>();
    result->TwNewBest->SetEnabled(false);
  }

  void BuildHeader() {
    eng::GameObject* o = scene.CreateObject("PanelCommon");
    header = o->AddComponent<PanelCommon>();
    header->Coin = scene.CreateObject("Coin", o)->AddComponent<kit::Label>();
    header->CoinTween = header->Coin->gameObject().AddComponent<kit::TweenScale>();
    header->Gem = scene.CreateObject("Gem", o)->AddComponent<kit::Label>();
    header->GemTween = header->Gem->gameObject().AddComponent<kit::TweenScale>();
    // The panel's letters and their tweens use the same index as the letters array here.
    for (size_t i = 0; i < letters.size(); ++i) {
      letters[i] = scene.CreateObject("Letter" + std::to_string(i), o);
      header->Jackpot[i] = letters[i];
      header->JackpotTween[i] = letters[i]->AddComponent<kit::TweenScale>();
    }
    pauseBtn = scene.CreateObject("PauseBtn", o)->AddComponent<kit::Button>();
    pauseBtn->name = "header.pause";
    // The panel takes the button's object, while tests tap through pauseBtn.
    header->PauseBtn = &pauseBtn->gameObject();
    header->BtnMenu = scene.CreateObject("Menu", o)->AddComponent<kit::Button>();
    header->BtnMenu->name = "header.menu";
    eng::GameObject* drop = scene.CreateObject("DropMenu", o);
    header->TwScale = drop->AddComponent<kit::TweenScale>();
    // Only the height starts at zero, so the menu unfolds vertically, in 0.2 seconds or 12 frames.
    // Its two buttons are created below it.
    header->TwScale->from = {1, 0, 1};
    header->TwScale->duration = 0.2f;
    header->TwScale->SetEnabled(false);
    header->BtnRanking = scene.CreateObject("Ranking", drop)->AddComponent<kit::Button>();
    header->BtnRanking->name = "header.ranking";
    header->BtnAchieve = scene.CreateObject("Achieve", drop)->AddComponent<kit::Button>();
    header->BtnAchieve->name = "header.achieve";
  }

  void BuildPause() {
    eng::GameObject* o = scene.CreateObject("PanelPause");
    pause = o->AddComponent<PanelPause>();
    pauseLevel = scene.CreateObject("LevelNum", o)->AddComponent<kit::Label>();
    pause->lblLevelNum = pauseLevel;
    pause->BtnContinue = scene.CreateObject("Continue", o)->AddComponent<kit::Button>();
    pause->BtnHome = scene.CreateObject("Home", o)->AddComponent<kit::Button>();
  }

  void BuildOption() {
    eng::GameObject* o = scene.CreateObject("UIOption");
    o->AddComponent<GrowShrinkTween>();
    option = o->AddComponent<UIOption>();
    option->BtnClose = scene.CreateObject("Close", o)->AddComponent<kit::Button>();
    option->BtnSound = scene.CreateObject("Sound", o)->AddComponent<kit::Button>();
    // Each of the three "on" marks is a child of the button that belongs to it.
    option->objBGMON = scene.CreateObject("SoundOn", &option->BtnSound->gameObject());
    option->BtnVibration = scene.CreateObject("Vibration", o)->AddComponent<kit::Button>();
    option->objVibON = scene.CreateObject("VibrationOn", &option->BtnVibration->gameObject());
    option->BtnAutoUse = scene.CreateObject("AutoUse", o)->AddComponent<kit::Button>();
    option->objAutoON = scene.CreateObject("AutoUseOn", &option->BtnAutoUse->gameObject());
  }

  void BuildExit() {
    eng::GameObject* o = scene.CreateObject("UIExitGame");
    o->AddComponent<GrowShrinkTween>();
    exit = o->AddComponent<UIExitGame>();
    exit->BtnCancel = scene.CreateObject("Cancel", o)->AddComponent<kit::Button>();
    exit->BtnExit = scene.CreateObject("Exit", o)->AddComponent<kit::Button>();
  }

  // Holds the play button until the stage is cleared or failed (at most `seconds`).
  bool HoldUntilStageEnds(float seconds = 20) {
    // The stage must already be in play. If the player is in another state after the first frame,
    // the loop ends there and the result is true although nothing was played.
    field.button->OnPress(true);
    // The cast cuts off the fraction, so the default of 20 seconds allows just under or exactly
    // 1200 frames.
    const int limit = static_cast<int>(seconds / kStep);
    for (int i = 0; i < limit; ++i) {
      scene.Frame(kStep);
      if (player->Status() != Player::eStatus::play) break;
    }
    // Let go on both ways out, so that the hold does not carry over into the frames that follow.
    field.button->OnPress(false);
    // False means that the time ran out with the stage still in play.
    return player->Status() != Player::eStatus::play;
  }

  // Needs the start-up to have created the manager, since the pointer is followed without a check.
  UserInfo& user() const { return *UserInfo::Manager; }
  // Reads the object's own switch, which says nothing about whether a parent is hidden. The
  // component must not be null.
  static bool shown(const eng::Component* c) { return c->gameObject().activeSelf(); }
  SceneMain::eStage phase() const { return main->m_Stage; }
};

// Test base: a fresh foundation with localisation and sound plugged into the start-up, a clock at
// zero, and the statics of the flow cleared afterwards.
class FlowTest : public ::testing::Test {
 protected:
  // Done in the constructor, not in SetUp, so members of a derived fixture already find the
  // foundation in place.
  FlowTest() {
    std::string table;
    // One line for each index below Max: "s0", "s1" and so on. The file is written before a scene
    // is created, because the start-up that runs then includes localisation.
    for (int i = 0; i < static_cast<int>(eStringIndex::Max); ++i) table += "s" + std::to_string(i) + "\n";
    assets.Write("lang/str", table);
    eng::Time::Reset();
    RegisterManagerStartups();
    // These flags are static and outlast a test, so they are set both here and in the destructor.
    // A test that ends while paused would otherwise leave the next one paused.
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
  }
  ~FlowTest() override {
    ProgramDefine::bGamePause = false;
    ProgramDefine::InputEnable = true;
    // This body runs before the members are destroyed, so the foundation and the asset folder
    // still exist here.
    LangManager::ResetForTests();
    // A static pointer that would otherwise outlast the scene it was set for.
    Player::Host = nullptr;
  }

  // Declared before the assets, so it is built first and destroyed last.
  coretest::FoundationEnv env;
  assettest::Assets assets;
};

}  // namespace flowtest
